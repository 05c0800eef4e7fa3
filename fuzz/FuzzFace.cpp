// Arbitrary bytes as a face bitmap file: the load either fails with its message or gives a
// picture within the decoding limit, and never crashes or exhausts memory.
#include "Exceptions.h"
#include "Graphics.h"
#include "SystemServices.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& facePath() {
    static const std::string path = [] {
        // Under TMPDIR, which scripts/fuzz.sh points at a folder it removes afterwards.
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-face-XXXXXX";
        if (!mkdtemp(name.data()))
            std::abort();
        return name + "/face.bmp";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = (platform::InstallServices(platform::SystemServices()), true);
    (void)installed;
    {
        std::ofstream out(facePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    TBitmap face;
    try {
        face.LoadFromFile(facePath());
    } catch (const Exception&) {
        if (!face.Empty())
            __builtin_trap();
        return 0;
    }
    if (face.Empty() ||
        std::uint64_t(face.Width()) * std::uint64_t(face.Height()) * 4 > 128ull * 1024 * 1024)
        __builtin_trap();
    return 0;
}

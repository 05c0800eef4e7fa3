// Arbitrary bytes as a face bitmap file: the load either fails with its message or gives a
// picture within the decoding limit, and never crashes or exhausts memory.
#include "platform/core/Exceptions.h"
#include "platform/core/SystemServices.h"
#include "platform/toolkit/Graphics.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A picture the reader would take, of more pixels than this, is passed over (and kept out of
// the corpus): decoding and copying it costs time in proportion to its pixels while reaching
// no line that a smaller one misses. A few bytes of run lengths declare millions of pixels,
// and the corpus would drift to them. 2^18 pixels still make several strips of rows.
constexpr std::uint64_t maxFuzzedPixels = 1u << 18;
// The reader's own limit (BitmapFile.cpp): larger pictures are refused from the header, at
// no cost, so they are kept.
constexpr std::uint64_t maxDecodedPixels = 4096 * 4096;

std::uint32_t u16(const std::uint8_t* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8;
}
std::uint32_t u32(const std::uint8_t* b) {
    return u16(b) | u16(b + 2) << 16;
}

// The pixels the header declares, as the reader's header check reads them; 0 where it
// declares none.
std::uint64_t declaredPixels(const std::uint8_t* data, std::size_t size) {
    if (size < 26)
        return 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (u32(data + 14) == 12) {
        width = u16(data + 18);
        height = u16(data + 20);
    } else if (size >= 34) {
        width = std::int32_t(u32(data + 18));
        height = std::int32_t(u32(data + 22));
    }
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return 0;
    return std::uint64_t(width) * std::uint64_t(height < 0 ? -height : height);
}

// Qt's decoder is built without coverage tracing, so the fuzzer would see every form that
// decodes as the same input. One extra counter for each header size, bits a pixel,
// compression and outcome keeps an input of each in the corpus.
constexpr std::array<std::uint32_t, 8> headerSizes = {12, 40, 52, 56, 64, 108, 124, 0};
constexpr std::array<std::uint32_t, 7> bitCounts = {1, 4, 8, 16, 24, 32, 0};
constexpr std::uint32_t compressions = 8; // 0..6, and any other
__attribute__((used, section("__libfuzzer_extra_counters")))
std::uint8_t formCounters[headerSizes.size() * bitCounts.size() * compressions * 2];

template <std::size_t N>
std::size_t indexIn(const std::array<std::uint32_t, N>& values, std::uint32_t value) {
    return std::size_t(std::find(values.begin(), values.end() - 1, value) - values.begin());
}

void countForm(const std::uint8_t* data, std::size_t size, bool loaded) {
    if (size < 34)
        return;
    const std::uint32_t headerSize = u32(data + 14);
    const bool core = headerSize == 12;
    const std::size_t form =
        ((indexIn(headerSizes, headerSize) * bitCounts.size() +
          indexIn(bitCounts, u16(data + (core ? 24 : 28)))) *
             compressions +
         (core ? 0 : std::min<std::uint32_t>(u32(data + 30), compressions - 1))) *
            2 +
        (loaded ? 1 : 0);
    formCounters[form] = 1;
}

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
    const std::uint64_t pixels = declaredPixels(data, size);
    if (pixels > maxFuzzedPixels && pixels <= maxDecodedPixels)
        return -1;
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
        countForm(data, size, false);
        return 0;
    }
    countForm(data, size, true);
    // The limit holds only if the decoder makes no more pixels than the header check saw.
    if (face.Empty() || std::uint64_t(face.Width()) * std::uint64_t(face.Height()) > pixels)
        __builtin_trap();
    return 0;
}

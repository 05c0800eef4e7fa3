/*
 * Decodes BMP files through Qt into a TBitmap, with an extension check in front for loading by
 * file name.
 */
#include "Exceptions.h"
#include "Graphics.h"

#include <QFile>
#include <QImageReader>

void TBitmap::LoadFromFile(const std::string& path) {
    QFile file(QString::fromLocal8Bit(path.data(), qsizetype(path.size())));
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        throw EFOpenError("Cannot open file " + path);
    QImageReader reader(&file, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("Bitmap image is not valid");
    SetImage(image);
}

void LoadPictureFromFile(TBitmap& picture, const std::string& path) {
    // Searching for either character keeps the extension within the last path component:
    // "a.b/face" stops at the slash, so its extension is empty and is refused.
    const auto dot = path.find_last_of("./");
    std::string extension;
    if (dot != std::string::npos && path[dot] == '.')
        extension = path.substr(dot + 1);
    std::string lower = extension;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (lower != "bmp")
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
    picture.LoadFromFile(path);
}

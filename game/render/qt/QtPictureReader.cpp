#include "game/render/qt/QtPictureReader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
#include <utility>
#include <vector>

namespace qx {

namespace {

// Qt reads an uncompressed BMP that ends early as if the rest were black. A sheet cut
// short is a broken file: true when the pixel rows the header promises are not all there.
bool BmpCutShort(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = f.read(34);
    if (h.size() < 34 || h[0] != 'B' || h[1] != 'M') return false;
    auto u32 = [&](int at) {
        uint32_t v = 0;
        std::memcpy(&v, h.constData() + at, 4);
        return v;
    };
    auto u16 = [&](int at) {
        uint16_t v = 0;
        std::memcpy(&v, h.constData() + at, 2);
        return v;
    };
    const uint32_t infoSize = u32(14);
    // Only the usual info headers with uncompressed (0) or bit-field (3) rows are measured.
    if (infoSize < 40) return false;
    const uint32_t compression = u32(30);
    if (compression != 0 && compression != 3) return false;
    int32_t width = 0, height = 0;
    std::memcpy(&width, h.constData() + 18, 4);
    std::memcpy(&height, h.constData() + 22, 4);
    const long long w = width;
    const long long ht = height < 0 ? -static_cast<long long>(height) : height;
    const long long stride = (w * u16(28) + 31) / 32 * 4;
    const long long need = static_cast<long long>(u32(10)) + stride * ht;
    return w > 0 && f.size() < need;
}

}  // namespace

bool QtPictureReader::Read(const std::string& path, Surface& out, int& errNumber, std::string& errText)
{
    QImageReader reader(QString::fromStdString(path));
    // Measure before decoding: a header may claim a picture no machine can hold.
    const QSize size = reader.size();
    if (size.isValid()) {
        const long long bytes = static_cast<long long>(size.width()) * size.height() * 4;
        if (size.width() > kPictureMaxSide || size.height() > kPictureMaxSide || bytes > kPictureMaxBytes) {
            errNumber = kPictureTooLarge;
            errText = "Picture too large (" + std::to_string(size.width()) + " x " +
                      std::to_string(size.height()) + " pixels)";
            return false;
        }
    }
    // Also bounds formats whose header gives no size up front.
    reader.setAllocationLimit(static_cast<int>(kPictureMaxBytes / (1024 * 1024)));

    const QByteArray format = reader.format();  // empty again once read() is done
    const QImage image = reader.read();
    if (image.isNull()) {
        errNumber = kPictureErrorBase + static_cast<int>(reader.error());
        errText = reader.errorString().toStdString();
        return false;
    }
    if (format == "bmp" && BmpCutShort(QString::fromStdString(path))) {
        errNumber = kPictureErrorBase + static_cast<int>(QImageReader::InvalidDataError);
        errText = "Unable to read image data";
        return false;
    }
    if (image.width() > kPictureMaxSide || image.height() > kPictureMaxSide) {
        errNumber = kPictureTooLarge;
        errText = "Picture too large (" + std::to_string(image.width()) + " x " +
                  std::to_string(image.height()) + " pixels)";
        return false;
    }

    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The alpha byte stays 0: raster operations combine whole pixels.
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                line[x] & 0x00FFFFFFu;
        }
    }
    out.Assign(w, h, std::move(pixels));
    return true;
}

}  // namespace qx

#pragma once
// Picture files (BMP, PNG, GIF, JPEG, ...) read with Qt into a surface.

#include "game/render/SheetPicture.h"

namespace qx {

// Error numbers: kPictureErrorBase + QImageReader::ImageReaderError (1000 unknown, 1001 file
// not found, 1002 device, 1003 unsupported format, 1004 invalid data); kPictureTooLarge for
// a picture above kPictureMaxSide pixels a side (measured before decoding when the format
// allows) or kPictureMaxBytes of pixels. An uncompressed BMP shorter than its header says is
// refused as invalid data (1004).
constexpr int kPictureErrorBase = 1000;
constexpr long long kPictureMaxBytes = 256LL * 1024 * 1024;

class QtPictureReader : public PictureReader {
public:
    // True with out replaced by the picture as 0x00RRGGBB pixels; false with out untouched.
    bool Read(const std::string& path, Surface& out, int& errNumber, std::string& errText) override;
};

}  // namespace qx

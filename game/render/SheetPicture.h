#pragma once
// Loading the sprite sheet picture into pic.

#include "game/render/Surface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qx {

// Reads a picture file; implemented with the window toolkit.
class PictureReader {
public:
    virtual ~PictureReader() = default;
    // True with out filled; false with an error number and description.
    virtual bool Read(const std::string& path, Surface& out, int& errNumber, std::string& errText) = 0;
};

// Error number of the message for a sheet file that exists but cannot be read; the picture
// reader's own failures number from 1000 up.
constexpr int kSheetUnreadable = 1002;

using MessageBoxFn = std::function<void(const std::string& title, const std::string& text)>;

// 1: path is "*NoData*"; 10: missing or empty (CheckFile 10 or 1); 0: loaded into pic; 99:
// the file is there but cannot be read (CheckFile 99: a folder, a device, no permission),
// or the reader failed, after messageBox("ZezirOzu", number & ":" & description; for an
// unreadable file the description names it and the reason). pic is unchanged unless the
// result is 0. The path is resolved with ResolvePath first.
int16_t LoadSheetPicture(const std::string& path, Surface& pic, PictureReader& reader,
                         const MessageBoxFn& messageBox);

}  // namespace qx

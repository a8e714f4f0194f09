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

// No sprite rectangle of the model reaches past 4096 pixels: a larger sheet is refused like
// an unreadable picture, with error number kPictureTooLarge, before it costs memory.
constexpr int kPictureMaxSide = 4096;
constexpr int kPictureTooLarge = 1100;
// Error number of the message for a sheet file that exists but cannot be read; the picture
// reader's own failures number from 1000 up.
constexpr int kSheetUnreadable = 1002;

using MessageBoxFn = std::function<void(const std::string& title, const std::string& text)>;

// What LoadSheetPicture did; the values are the program's result codes.
enum PictureResult : int16_t {
    kPictureLoaded = 0,     // loaded into pic
    kPictureNoData = 1,     // path is kNoDataSheet: the built-in sheet stays
    kPictureNotFound = 10,  // missing or empty (CheckFile 10 or 1)
    // the file is there but cannot be read (a folder, a device, no permission), the reader
    // failed, or the picture is above kPictureMaxSide a side; after messageBox("ZezirOzu",
    // number ":" description), which for an unreadable file names it and the reason
    kPictureUnreadable = 99,
};

// Loads the sheet at path (resolved with ResolvePath first) into pic; pic is unchanged
// unless the result is kPictureLoaded.
int16_t LoadSheetPicture(const std::string& path, Surface& pic, PictureReader& reader,
                         const MessageBoxFn& messageBox);

// Whether the programs can use the picture at path as a sheet (LoadSheetPicture loads it);
// false with why ("number:description", or that it is not found) when not. The stage check
// reads pictures through this.
bool SheetPictureUsable(const std::string& path, PictureReader& reader, std::string& why);

}  // namespace qx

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

using MessageBoxFn = std::function<void(const std::string& title, const std::string& text)>;

// What LoadSheetPicture did; the values are the program's result codes.
enum PictureResult : int16_t {
    kPictureLoaded = 0,       // loaded into pic
    kPictureNoData = 1,       // path is kNoDataSheet: the built-in sheet stays
    kPictureNotFound = 10,    // CheckFile(path) is not 0
    kPictureUnreadable = 99,  // the reader failed or the picture is above kPictureMaxSide a side,
                              // after messageBox("ZezirOzu", number ":" description)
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

#include "game/render/SheetPicture.h"

#include "common/Func.h"
#include "common/StageModel.h"

#include <utility>

namespace qx {

int16_t LoadSheetPicture(const std::string& path, Surface& pic, PictureReader& reader,
                         const MessageBoxFn& messageBox)
{
    if (path == kNoDataSheet) return kPictureNoData;
    // A name written on Windows may use backslashes or another letter case.
    const std::string file = ResolvePath(path);
    if (CheckFile(file) != 0) return kPictureNotFound;

    // Read into a fresh surface so that a failed read leaves the old sheet whole.
    Surface loaded;
    int errNumber = 0;
    std::string errText;
    bool ok = reader.Read(file, loaded, errNumber, errText);
    if (ok && (loaded.Width() > kPictureMaxSide || loaded.Height() > kPictureMaxSide)) {
        ok = false;
        errNumber = kPictureTooLarge;
        errText = "Picture too large (" + std::to_string(loaded.Width()) + " x " +
                  std::to_string(loaded.Height()) + " pixels)";
    }
    if (!ok) {
        if (messageBox) messageBox("ZezirOzu", std::to_string(errNumber) + ":" + errText);
        return kPictureUnreadable;
    }
    pic = std::move(loaded);
    pic.MarkAllDrawn();
    return kPictureLoaded;
}

bool SheetPictureUsable(const std::string& path, PictureReader& reader, std::string& why)
{
    Surface pic;
    const int16_t r =
        LoadSheetPicture(path, pic, reader, [&](const std::string&, const std::string& text) { why = text; });
    if (r == kPictureNotFound) why = "not found";
    return r == kPictureLoaded || r == kPictureNoData;
}

}  // namespace qx

#include "game/render/SheetPicture.h"

#include "common/Func.h"
#include "common/StageModel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qx {

namespace {

// Why a sheet file that exists cannot be read, without opening it (a FIFO would block).
std::string UnreadableReason(const std::string& file)
{
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a folder, not a picture file";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    if (access(file.c_str(), R_OK) != 0) return std::strerror(errno);
    return "cannot be read";
}

}  // namespace

int16_t LoadSheetPicture(const std::string& path, Surface& pic, PictureReader& reader,
                         const MessageBoxFn& messageBox)
{
    if (path == kNoDataSheet) return kPictureNoData;
    // A name written on Windows may use backslashes or another letter case.
    const std::string file = ResolvePath(path);
    const int16_t check = CheckFile(file);
    if (check == 99) {
        // There but unreadable (no permission, a folder, a device): unlike a missing or
        // empty file the player must hear why the stage set plays with another sheet.
        if (messageBox)
            messageBox("ZezirOzu",
                       std::to_string(kSheetUnreadable) + ":" + file + ": " + UnreadableReason(file));
        return kPictureUnreadable;
    }
    if (check != 0) return kPictureNotFound;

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

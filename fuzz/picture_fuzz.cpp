// The sheet-picture reader (LoadSheetPicture over the Qt reader, offscreen) on any file: a
// picture that loads has sane sizes and opaque-free pixels; one that does not leaves the
// sheet as it was and says why once.

#include "fuzz/FuzzSupport.h"
#include "game/render/SheetPicture.h"
#include "game/render/qt/QtPictureReader.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using qx::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        qx::fuzz::WriteInput("SHEET.BMP", std::string_view(reinterpret_cast<const char*>(data), size));
    qx::Surface pic(4, 2, 0x123456);
    qx::QtPictureReader reader;
    int messages = 0;
    const int16_t result =
        qx::LoadSheetPicture(path, pic, reader, [&](const std::string&, const std::string&) { ++messages; });
    if (result == 0) {
        Check(messages == 0, "a loaded picture shows no message");
        Check(pic.Width() > 0 && pic.Height() > 0, "a loaded picture has pixels");
        Check(pic.Width() <= qx::kPictureMaxSide && pic.Height() <= qx::kPictureMaxSide,
              "a loaded picture fits");
        for (int y = 0; y < pic.Height(); y += 7)
            for (int x = 0; x < pic.Width(); x += 7)
                Check((pic.Pixel(x, y) >> 24) == 0, "pixels carry no alpha");
        return 0;
    }
    Check(result == (size == 0 ? 10 : 99), "an unreadable picture is 10 when empty, else 99");
    Check(messages == (result == 99 ? 1 : 0), "a failed read says why once");
    Check(pic.Width() == 4 && pic.Height() == 2 && pic.Pixel(3, 1) == 0x123456,
          "a failed read keeps the sheet");
    return 0;
}

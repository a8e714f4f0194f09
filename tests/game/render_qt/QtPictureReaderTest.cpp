/*
 * Checks that QtPictureReader::Read turns BMP and PNG files into Surface pixels, and that it
 * refuses files it cannot use. The pictures are written into a fresh temporary directory for each
 * test. Sample builds a small picture with a colour gradient, and Encoded turns a QImage into the
 * bytes of a file in a given format. BmpHeader forges a header that claims any size, so the
 * reader's size checks run without a real picture of that size. A valid read must give 0x00RRGGBB
 * pixels and mark the whole picture as drawn. A refused read must set an error code and text and
 * must leave the target surface as it was.
 */
#include "game/render/qt/QtPictureReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace qx {
namespace {

namespace fs = std::filesystem;

QImage Sample()
{
    // Format_RGB32 lets the qRgb values come back unchanged. The channels run from 0 to 160 (40 *
    // 4 and 80 * 2), so every one of the 15 pixels differs.
    QImage img(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    return img;
}

QByteArray Encoded(const QImage& img, const char* format)
{
    // Qt's writer encodes the picture into a memory buffer, which gives the same bytes a file of
    // that format would hold.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A 24-bit BMP header claiming width x height, followed by a few bytes of pixels.
QByteArray BmpHeader(int32_t width, int32_t height)
{
    // The header takes 54 bytes: a 14-byte file header and a 40-byte info header. Only 16 bytes of
    // pixels follow, far fewer than the claimed size needs, so only the header's numbers decide
    // how the reader reacts.
    QByteArray b(54 + 16, '\0');
    // Copies the four bytes of v, in the order they lie in memory, to byte offset at.
    auto put32 = [&](int at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    b[0] = 'B', b[1] = 'M';
    // These are the usual BMP fields: total file size at offset 2, offset of the pixel data at 10,
    // info header size at 14, then width at 18 and height at 22.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;   // planes
    b[28] = 24;  // bits per pixel
    return b;
}

struct PictureFiles : ::testing::Test {
    fs::path dir;
    QtPictureReader reader;

    void SetUp() override
    {
        // These are static because QGuiApplication keeps references to argc and argv, and the
        // application outlives this SetUp.
        static int argc = 1;
        static char arg0[] = "test_render_qt";
        static char* argv[] = {arg0, nullptr};
        // The application is made once and never deleted, so later tests reuse the first instance.
        if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
        // The directory name holds the test name and the process id, so each test and each
        // concurrent run gets its own directory, and TearDown removes all of it.
        dir = fs::temp_directory_path() /
              ("qx-pic-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const char* name, const QByteArray& bytes)
    {
        const fs::path p = dir / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary).write(bytes.constData(), bytes.size());
        return p.string();
    }
};

TEST_F(PictureFiles, ReadsBmpAndPngAsRgbPixels)
{
    for (const char* format : {"BMP", "PNG"}) {
        SCOPED_TRACE(format);
        const std::string path =
            Write(format == std::string("BMP") ? "sheet.bmp" : "sheet.png", Encoded(Sample(), format));
        Surface out;
        int err = -1;
        std::string text;
        ASSERT_TRUE(reader.Read(path, out, err, text)) << text;
        ASSERT_EQ(out.Width(), 5);
        ASSERT_EQ(out.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Expected pixels are 0x00RRGGBB with no alpha byte. For example, x 2, y 1 gives
                // (80 << 16) | (80 << 8) | 7 = 0x505007.
                const uint32_t want =
                    (static_cast<uint32_t>(40 * x) << 16) | (static_cast<uint32_t>(80 * y) << 8) | 7u;
                ASSERT_EQ(out.Pixel(x, y), want) << x << "," << y;
            }
        // A successful read marks exactly one drawn rectangle, and it covers the whole picture.
        EXPECT_EQ(out.Drawn(), (std::vector<Rect>{{0, 0, 5, 3}}));
    }
}

// 4096 columns must still be accepted; the 4097-wide case in the next test must be refused.
TEST_F(PictureFiles, ReadsASheet4096PixelsWide)
{
    QImage img(4096, 2, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    const std::string path = Write("w4096.png", Encoded(img, "PNG"));
    Surface out;
    int err = 0;
    std::string text;
    ASSERT_TRUE(reader.Read(path, out, err, text)) << text;
    EXPECT_EQ(out.Width(), 4096);
    EXPECT_EQ(out.Pixel(4095, 1), 0x010203u);
}

TEST_F(PictureFiles, RefusesWhatIsNoUsablePicture)
{
    // Scaling to 64 x 64 makes the files big enough that cutting them in half keeps the header but
    // loses pixel data.
    const QByteArray png = Encoded(Sample().scaled(64, 64), "PNG");
    const QByteArray bmp = Encoded(Sample().scaled(64, 64), "BMP");
    struct Case {
        const char* name;
        std::string path;
        int err;  // 0: any reader error
    };
    const Case cases[] = {
        {"garbage", Write("garbage.bmp", QByteArray("this is no picture at all, just text\n")),
         kPictureErrorBase + 3},
        {"empty", Write("empty.png", QByteArray()), 0},
        {"truncated png", Write("cut.png", png.left(png.size() / 2)), 0},
        {"truncated bmp", Write("cut.bmp", bmp.left(bmp.size() / 2)), 0},
        {"huge bmp", Write("huge.bmp", BmpHeader(100000, 100000)), 0},
        {"too wide bmp", Write("wide.bmp", BmpHeader(20000, 2)), kPictureTooLarge},
        {"4097 wide png", Write("w4097.png", Encoded(QImage(4097, 2, QImage::Format_RGB32), "PNG")),
         kPictureTooLarge},
        {"4097 tall bmp", Write("t4097.bmp", BmpHeader(2, 4097)), kPictureTooLarge},
        {"too many pixels", Write("many.bmp", BmpHeader(9000, 9000)), kPictureTooLarge},
        {"missing", (dir / "nothere.png").string(), kPictureErrorBase + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The surface starts as 2 x 2 filled with 0x123456. The checks at the end of the loop then
        // prove that a failed read left its size and pixels alone.
        Surface out(2, 2, 0x123456);
        int err = 0;
        std::string text;
        EXPECT_FALSE(reader.Read(c.path, out, err, text));
        // When a case names no exact code, any code at or above kPictureErrorBase passes.
        if (c.err != 0) {
            EXPECT_EQ(err, c.err);
        } else {
            EXPECT_GE(err, kPictureErrorBase);
        }
        // Every refusal must also explain itself in text.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(out.Width(), 2);
        EXPECT_EQ(out.Pixel(1, 1), 0x123456u);
    }
}

}  // namespace
}  // namespace qx

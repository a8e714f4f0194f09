// qxstage: read, write, check and dump stage files from the command line, through the same
// profile reader and loaders as the game and the editor.

#include "common/Func.h"
#include "common/StageCheck.h"
#include "common/StageLoader.h"
#include "common/StageModel.h"
#include "game/render/SheetPicture.h"
#include "game/render/qt/QtPictureReader.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace qx {
namespace {

// Printed alone on a wrong call, and together with kHelp for --help.
constexpr const char* kUsage =
    "usage: qxstage get FILE SECTION KEY [DEFAULT]\n"
    "       qxstage set FILE SECTION KEY VALUE\n"
    "       qxstage check FILE\n"
    "       qxstage dump FILE\n"
    "       qxstage --help\n";

constexpr const char* kHelp =
    "\n"
    "  get    print the value of SECTION/KEY as the game reads it (DEFAULT, or an empty\n"
    "         line, when the key is missing)\n"
    "  set    write SECTION/KEY = VALUE, keeping every other byte of the file; exit 1 with a\n"
    "         message when the file cannot be written\n"
    "  check  load the file and every stage's blocks as the game does and print every\n"
    "         problem, one per line, as it is found (bounds, refused stages, rows with text\n"
    "         that is no number, missing stage sections, blocks outside the field or\n"
    "         overlapping, block types at or above [Block] Count, a sheet picture the game\n"
    "         cannot find or read); exit 0 when there is none, 1 otherwise\n"
    "  dump   print the loaded model: set name, sheet, counts, every type row, the stage\n"
    "         list and each stage's blocks; exit 1 when the file is rejected\n"
    "\n"
    "check and dump exit 1 with a message when FILE does not exist or cannot be read; get\n"
    "then prints the default and says so on stderr.\n"
    "\n"
    "Exit status 2: a wrong call.\n";

using stagecheck::Num;

// Joins the first `columns` values of this fixed twelve-value order with commas; columns must not
// exceed 12.
std::string SpriteRow(const SpriteDef& d, int columns)
{
    const int16_t v[12] = {d.Width,    d.Height,   d.HitWidth, d.HitHeight, d.SrcX[0],  d.SrcY[0],
                           d.MaskX[0], d.MaskY[0], d.SrcX[1],  d.SrcY[1],   d.MaskX[1], d.MaskY[1]};
    std::string s;
    for (int i = 0; i < columns; ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

std::string Plural(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Lines are printed as each part of the file is checked.
int Check(const std::string& path)
{
    QtPictureReader reader;
    const SheetPictureCheck picture = [&](const std::string& file, std::string& why) {
        return SheetPictureUsable(file, reader, why);
    };
    return CheckStageProblems(path, picture, [](const std::string& line, const CheckPlace&) {
        std::cout << line << '\n' << std::flush;
    });
}

int Dump(const std::string& path)
{
    // A file that cannot be used is refused with its reason before any loading is tried.
    if (const std::string why = StageFileUnusable(path); !why.empty()) {
        std::cerr << "qxstage: " << path << ": the file " << why << '\n';
        return 1;
    }
    auto m = std::make_unique<StageModel>();
    std::string error;
    // kStageNoName still produces a dump, with a note after the name; only kStageRejected stops
    // it.
    const int16_t r = LoadStageFile(*m, path, &error);
    if (r == kStageRejected) {
        std::cerr << "qxstage: " << error << '\n';
        return 1;
    }
    std::ostream& o = std::cout;
    o << "Name: " << m->StageName << (r == kStageNoName ? "   (no [Setting] Name)" : "") << '\n';
    o << "ImageFile: " << m->ImageFile << '\n';
    o << "Items (Width,Height,HitWidth,HitHeight,SrcX,SrcY,MaskX,MaskY,Weight), weight sum "
      << m->ItemWeightSum << ":\n";
    for (int i = 0; i < kItemRowsLoaded; ++i)
        o << "  Info" << i << " = " << SpriteRow(m->ItemTypes[i], 9) << '\n';
    auto tiles = [&](const char* what, int count, const auto& list) {
        o << what << "Count: " << count << '\n';
        // The printed count is the stored one, but rows stop at kTileMax so that a larger count
        // cannot read past the list.
        for (int i = 0; i < count && i <= kTileMax; ++i)
            o << "  " << what << i << " = " << Num(list[static_cast<size_t>(i)].X) << ","
              << Num(list[static_cast<size_t>(i)].Y) << '\n';
    };
    tiles("BLTile", m->BLTileCount, m->BLTiles);
    tiles("BGTile", m->BGTileCount, m->BGTiles);
    o << "Balls (12 columns):\n";
    for (int i = 0; i <= kBallTypeMax; ++i)
        o << "  Info" << i << " = " << SpriteRow(m->BallTypes[i], 12) << '\n';
    o << "Bars (12 columns):\n";
    for (int i = 0; i <= kBarTypeMax; ++i)
        o << "  Info" << i << " = " << SpriteRow(m->BarTypes[i], 12) << '\n';
    o << "Block types: " << m->BlockTypeCount << " (columns 9..11: Points, Hits, NextType)\n";
    for (int i = 0; i < m->BlockTypeCount && i <= kBlockTypeMax; ++i)
        o << "  Info" << i << " = " << SpriteRow(m->BlockTypes[static_cast<size_t>(i)], 12) << '\n';
    o << "Stages: 0.." << m->ScreenCount << '\n';
    int status = 0;
    // LoadScreenBlocks loads the blocks of CurScreen, so CurScreen is set before each call. A
    // rejected stage makes the exit status 1, but the remaining stages are still dumped.
    for (int s = 0; s <= m->ScreenCount && s <= kScreenMax; ++s) {
        m->CurScreen = static_cast<int16_t>(s);
        const std::string& name = m->ScreenNames[static_cast<size_t>(s)];
        std::string err;
        if (LoadScreenBlocks(*m, path, nullptr, &err) == kStageRejected) {
            o << "  " << Key3(s) << " [" << name << "]: rejected: " << err << '\n';
            status = 1;
            continue;
        }
        o << "  " << Key3(s) << " [" << name << "]: " << Plural(m->BlockCount, "block", "blocks") << '\n';
        // Block numbers start at 1 and are capped at kBlockMax.
        for (int i = 1; i <= m->BlockCount && i <= kBlockMax; ++i) {
            const BlockCell& b = m->Blocks[static_cast<size_t>(i)];
            o << "    " << Key3(i) << " at (" << Num(b.X) << ", " << Num(b.Y) << ") type " << b.Type
              << " hits " << b.Hits << '\n';
        }
    }
    return status;
}

int Run(const std::vector<std::string>& a)
{
    // Help is given only when it is the sole argument.
    if (a.size() == 1 && (a[0] == "--help" || a[0] == "-h")) {
        std::cout << kUsage << kHelp;
        return 0;
    }
    if (!a.empty()) {
        const std::string& cmd = a[0];
        // DEFAULT is optional and falls back to an empty string. An unusable file only draws a
        // warning; the read still runs and prints its result with exit 0.
        if (cmd == "get" && (a.size() == 4 || a.size() == 5)) {
            if (const std::string why = StageFileUnusable(a[1]); !why.empty())
                std::cerr << "qxstage: " << a[1] << ": the file " << why << "; printing the default\n";
            std::cout << ReadProfileString(a[2], a[3], a.size() == 5 ? a[4] : "", a[1]) << '\n';
            return 0;
        }
        if (cmd == "set" && a.size() == 5) {
            std::string error;
            // A single SECTION/KEY/VALUE triple; when the writer gives no reason, a generic
            // message naming the file is printed.
            if (WriteProfileStrings(a[1], {{a[2], a[3], a[4]}}, &error)) return 0;
            std::cerr << "qxstage: " << (error.empty() ? a[1] + ": cannot be written" : error) << '\n';
            return 1;
        }
        if (cmd == "check" && a.size() == 2) return Check(a[1]);
        if (cmd == "dump" && a.size() == 2) return Dump(a[1]);
    }
    std::cerr << kUsage;
    return 2;
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Any std::exception that escapes Run is reported on stderr and turned into exit status 1.
    try {
        return qx::Run(args);
    } catch (const std::exception& e) {
        std::cerr << "qxstage: " << e.what() << '\n';
        return 1;
    }
}

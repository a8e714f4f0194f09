// The set-properties form: what it writes (only the changed columns of the changed rows)
// and what it refuses (in the loader's own words).

#include "tests/editor/EditorFixture.h"

#include "common/StageLoader.h"
#include "editor/SetProperties.h"

#include <memory>

namespace qx::test {
namespace {

// Fixture whose Base set has two item rows of different widths: Info0 carries three extra columns
// x,y,z and Info1 has nine. It also has one empty listed screen S, so the tests can check
// untouched columns and rows byte for byte.
class SetPropertiesTest : public EditorTest {
protected:
    std::string Base()
    {
        return std::string(kHeadSection) +
               "[Item]\r\nInfo0=32,32,32,32,0,416,32,416,14,x,y,z\r\nInfo1=32,32,32,32,64,416,96,416,6\r\n" +
               kTypesSection + "[Screen]\r\nCount=0\r\n000=S\r\n[S]\r\nCount=0\r\n";
    }
    // Loads the file into a fresh model and turns it into a form. A rejected load is recorded as a
    // failure, but a form is still returned.
    SetForm Loaded(const std::string& path)
    {
        auto m = std::make_unique<StageModel>();
        EXPECT_NE(LoadStageFile(*m, path), kStageRejected);
        return FormOf(*m);
    }
};

TEST_F(SetPropertiesTest, WritesOnlyTheChangedColumns)
{
    const std::string path = WriteFile("set.dat", Base());
    SetForm f = Loaded(path);
    EXPECT_TRUE(FormChange(f, path, false).Writes.empty());  // nothing changed, nothing written
    // Form indices count from zero, so index 8 is the ninth column. The expected text below shows
    // Info2's 10 becoming 250.
    f.Blocks[2][8] = "250";                                  // Points
    // Spaces inside the digits are dropped when the value is read, so " 8 0" is written back as 80
    // in Info2's fifth column.
    f.Blocks[2][4] = " 8 0";                                 // image X, as the number rule reads it
    f.Items[0][8] = "20";                                    // weight; columns 10..12 stay
    f.Items[1][8] = "6.0";                                   // the same value: untouched
    ASSERT_TRUE(ChangeProfile(path, FormChange(f, path, false)));
    // The expected file is Base with just two rows replaced. 39 and 35 are the lengths of the
    // found Info0 and Info2 rows, so each replace covers a whole row and every other byte must
    // match.
    EXPECT_EQ(ReadFile(path), [&] {
        std::string s = Base();
        s.replace(s.find("Info0=32,32,32,32,0,416,32,416,14,x,y,z"), 39,
                  "Info0=32,32,32,32,0,416,32,416,20,x,y,z");
        s.replace(s.find("Info2=24,16,24,16,64,0,0,0,10,1,0,0"), 35, "Info2=24,16,24,16,80,0,0,0,250,1,0,0");
        return s;
    }());
}

TEST_F(SetPropertiesTest, CountsAddAndDropRows)
{
    const std::string path = WriteFile("set.dat", Base());
    SetForm f = Loaded(path);
    // Dropping the last two of the four block rows must lower Count to 2 and remove the Info2 key
    // from the file, not merely leave it past the count.
    f.Blocks.pop_back();
    f.Blocks.pop_back();
    // One tile row added after the single existing one; it reads back as the second tile.
    f.BLTiles.push_back({"160", "16"});
    ASSERT_TRUE(ChangeProfile(path, FormChange(f, path, false)));
    auto m = std::make_unique<StageModel>();
    ASSERT_EQ(LoadStageFile(*m, path), kStageLoaded);
    EXPECT_EQ(m->BlockTypeCount, 2);
    EXPECT_EQ(ReadProfileString("Block", "Info2", "gone", path), "gone");
    EXPECT_EQ(m->BLTileCount, 2);
    EXPECT_EQ(m->BLTiles[1], (TilePos{160, 16}));
}

TEST_F(SetPropertiesTest, RefusalsAreTheLoadersMessages)
{
    const std::string path = WriteFile("set.dat", Base());
    const std::string before = ReadFile(path);
    struct Case {
        const char* Name;
        std::function<void(SetForm&)> Edit;
        std::string Message;
    };
    // The unchanged form checks clean, so each problem below comes only from its case's edit.
    EXPECT_TRUE(CheckForm(Loaded(path), path).empty());
    // Messages number columns from 1, so index 9 is column 10. In the weight case the first item's
    // 32763 plus the second item's 6 gives 32769, and the message names the row where the running
    // sum leaves the 16-bit range.
    const Case cases[] = {
        {"a column past 16 bits", [](SetForm& f) { f.Blocks[1][9] = "40000"; },
         "set.dat: [Block] Info1 column 10 = 40000 (outside -32768..32767)"},
        {"the weight sum", [](SetForm& f) { f.Items[0][8] = "32763"; },
         "set.dat: [Item] Info1 column 9 = 6 (the weight sum 32769 is outside -32768..32767)"},
        {"too many block types", [](SetForm& f) { f.Blocks.resize(102, f.Blocks[0]); },
         "set.dat: [Block] Count = 102 (at most 101 block types)"},
    };
    for (const Case& c : cases) {
        // A fresh form for each case keeps one edit from hiding or adding to another; only the
        // first problem reported is compared.
        SetForm f = Loaded(path);
        c.Edit(f);
        const std::vector<std::string> problems = CheckForm(f, path);
        ASSERT_FALSE(problems.empty()) << c.Name;
        EXPECT_EQ(problems.front(), c.Message) << c.Name;
    }
    EXPECT_EQ(ReadFile(path), before);  // checking never touches the file
}

TEST(SetProperties, ChancesAndSheetNames)
{
    SetForm f;
    for (auto& row : f.Items) row[8] = "0";
    // Weights 3 and 1 out of a total of 4 give 75 and 25 percent; every other row is zeroed so it
    // adds nothing to the total.
    f.Items[0][8] = "3";
    f.Items[4][8] = "1";
    const auto chance = ItemChances(f);
    EXPECT_DOUBLE_EQ(chance[0], 75.0);
    EXPECT_DOUBLE_EQ(chance[4], 25.0);
    // The sheet is named relative to the set's folder, with or without a trailing slash; a sheet
    // outside that folder gets an empty name.
    EXPECT_EQ(SheetNameFor("/a/b/sheet.bmp", "/a/b/"), "sheet.bmp");
    EXPECT_EQ(SheetNameFor("/a/b/pics/sheet.bmp", "/a/b"), "pics/sheet.bmp");
    EXPECT_EQ(SheetNameFor("/a/sheet.bmp", "/a/b/"), "");
}

}  // namespace
}  // namespace qx::test

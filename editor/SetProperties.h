#pragma once
// The set's properties as the dialog edits them: every column as typed text, so that a value
// out of range can be shown with the loader's own message before anything is written.

#include "common/Func.h"
#include "common/StageModel.h"

#include <array>
#include <string>
#include <vector>

namespace qx {

using SpriteRowText = std::array<std::string, 12>;  // the 12 columns of a sprite row
using TileText = std::array<std::string, 2>;        // X, Y

struct SetForm {
    std::string Name;
    std::string ImageFile;
    std::array<SpriteRowText, kItemRowsLoaded> Items;  // 9 columns used; column 9 is the weight
    std::array<SpriteRowText, kBallTypeMax + 1> Balls;
    std::array<SpriteRowText, kBarTypeMax + 1> Bars;
    std::vector<SpriteRowText> Blocks;  // as many as "Block"/"Count"
    std::vector<TileText> BLTiles;
    std::vector<TileText> BGTiles;
};

// Columns of the sprite rows that the loader reads.
constexpr int kItemColumnsRead = 9;
constexpr int kSpriteColumnsRead = 12;

// The form of a loaded model: every number as the file would state it.
SetForm FormOf(const StageModel& m);

// The change that makes the file at path hold the form. A row is written only when one of
// its values differs from what the loader reads now; then only those columns get new text,
// the others keep theirs (and columns the loader does not read stay). Types and tiles past
// a smaller count lose their rows. With typed, changed columns get the text as typed (for
// checking); otherwise the number the loader would read from it.
ProfileChange FormChange(const SetForm& form, const std::string& path, bool typed);

// What the loader would refuse in the file once the form is written, in its own words, or
// why the file cannot hold a value. Empty when the form can be written.
std::vector<std::string> CheckForm(const SetForm& form, const std::string& path);

// The value of a column as the loader reads it, or false when it does not fit 16 bits.
bool ColumnValue(const std::string& text, int16_t& out);

// Each item's chance in percent of the weight sum (0 when the sum is not positive).
std::array<double, kItemRowsLoaded> ItemChances(const SetForm& form);

// The sheet picture's name as a stage file in folder stageFolder should state it: the path
// relative to that folder ("sheet.bmp", "pics/sheet.bmp", "../art/sheet.bmp"); "" when the
// picture lies outside it (then it is to be copied beside the file).
std::string SheetNameFor(const std::string& picture, const std::string& stageFolder);

}  // namespace qx

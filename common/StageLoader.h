#pragma once
// Loading stage files into the stage model, and the writer form of a stage's block list.

#include "common/Func.h"
#include "common/StageModel.h"

#include <functional>
#include <string>
#include <vector>

namespace qx {

enum : int16_t {
    kStageLoaded = 0,    // loaded; the set has a name
    kStageNoName = 1,    // loaded, but "Setting"/"Name" is missing (or no such file): "*ERR*"
    kStageRejected = 2,  // the file breaks the model's bounds; the model is unchanged
};

// Stage-list and block keys: at least three digits, leading zeros ("000", "012", "840").
std::string Key3(int i);

// Reads the whole stage file into the model. Entries past the new counts keep their old
// values. On kStageRejected nothing in the model changes and *error (when given) names
// file, section, key, value and limit, e.g.
// "BASIC.DAT: [Block] Count = 150 (at most 101 block types)".
int16_t LoadStageFile(StageModel& model, const std::string& path, std::string* error = nullptr);
// LoadStageFile for a file the program does not go on using (a list that shows whether each
// file can be used): one uncached parse, freed on return; the profile cache is not touched.
int16_t LoadStageFileOnce(StageModel& model, const std::string& path, std::string* error = nullptr);

// Called for every block read, with its index, to draw it into the field picture.
using BlockDrawFn = std::function<void(int16_t index)>;

// Reads the blocks of stage model.CurScreen from stageFile into Blocks[1..BlockCount],
// calling draw(i) after each block. Returns kStageLoaded, or kStageRejected when the
// section breaks the bounds: then BlockCount is 0, nothing past the bounds is read or
// drawn, and *error names the problem.
int16_t LoadScreenBlocks(StageModel& model, const std::string& stageFile, const BlockDrawFn& draw,
                         std::string* error = nullptr);

// For checking tools: load as the two functions above, but keep whatever lies within the
// bounds (a block with an unusable type gets Type -1) and append every bounds problem to
// problems instead of stopping at the first. Result as above (kStageRejected: problems).
int16_t CheckStageFile(StageModel& model, const std::string& path, std::vector<std::string>& problems);
int16_t CheckScreenBlocks(StageModel& model, const std::string& stageFile,
                          std::vector<std::string>& problems);

// The editor's block row: "003,012,07," (column, row, type; type 100 keeps three digits).
std::string FormatBlockRow(const BlockCell& cell);

// The writes that save stage model.CurScreen: its "Count" and rows, then "Screen"/"Count"
// and "Screen"/CurScreen. Extra screen-list entries to write first (added screens) can be
// passed as indices in alsoListed.
std::vector<ProfileWrite> StageScreenWrites(const StageModel& model,
                                            const std::vector<int16_t>& alsoListed = {});

}  // namespace qx

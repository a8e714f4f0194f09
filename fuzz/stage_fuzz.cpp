// The stage-file loader on any file, with every stage's block list: counts stay within the
// model's bounds, a refused file or block list leaves what it must untouched, and the
// checking form agrees with the loading form about whether a file is usable.

#include "common/StageLoader.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using qx::fuzz::Check;

// Tile and block-type counts may reach one past their highest index, while ScreenCount is itself
// the highest screen index, as the screen loop below shows.
void CheckBounds(const qx::StageModel& m)
{
    Check(m.BLTileCount <= qx::kTileMax + 1 && m.BGTileCount <= qx::kTileMax + 1, "tile counts in bounds");
    Check(m.BlockTypeCount <= qx::kBlockTypeMax + 1, "block type count in bounds");
    Check(m.ScreenCount <= qx::kScreenMax, "screen count in bounds");
    // A block Count below 1 is kept as read and reads no rows.
    Check(m.BlockCount <= qx::kBlockMax, "block count in bounds");
    // Blocks are read from index 1 up to BlockCount, so Blocks[0] is not checked, and a count of 0
    // or below checks none.
    for (int i = 1; i <= m.BlockCount; ++i) {
        const qx::BlockCell& b = m.Blocks[static_cast<std::size_t>(i)];
        // -1 is accepted as a block type alongside the range 0 to kBlockTypeMax.
        Check(b.Type == -1 || (b.Type >= 0 && b.Type <= qx::kBlockTypeMax), "block type in bounds");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        qx::fuzz::WriteInput("STAGE.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
    auto model = std::make_unique<qx::StageModel>();
    // These values differ from a fresh model's, so a refused load that reset them would fail the
    // "changes nothing" check below.
    model->StageName = "previous";
    model->BlockTypeCount = 3;
    const auto old = std::make_unique<qx::StageModel>(*model);
    std::string error;
    const int16_t result = qx::LoadStageFile(*model, path, &error);

    // The checking form starts from the same state the loading form had before its load.
    auto checked = std::make_unique<qx::StageModel>(*old);
    std::vector<std::string> problems;
    const int16_t checkResult = qx::CheckStageFile(*checked, path, problems);
    Check(result == checkResult, "loading and checking agree on a file");
    if (result == qx::kStageRejected) {
        Check(*model == *old, "a refused file changes nothing");
        // The loader's single error must match, word for word, the first problem the checker
        // lists.
        Check(!error.empty() && problems.size() >= 1 && problems.front() == error,
              "a refused file names its first problem");
        return 0;
    }
    Check(error.empty() && problems.empty(), "a loaded file has no problems");
    CheckBounds(*model);

    // Screens run from 0 through ScreenCount inclusive, so a ScreenCount of 2 loads three block
    // lists.
    for (int16_t s = 0; s <= model->ScreenCount; ++s) {
        model->CurScreen = s;
        std::vector<int16_t> drawn;
        const int16_t blocks = qx::LoadScreenBlocks(
            *model, path, [&](int16_t i) { drawn.push_back(i); }, &error);
        CheckBounds(*model);
        if (blocks == qx::kStageRejected) {
            Check(model->BlockCount == 0 && drawn.empty(), "a refused block list is empty and draws nothing");
        } else {
            // A negative BlockCount must draw nothing: for a count of -3, max gives 0 expected
            // draws.
            Check(static_cast<int>(drawn.size()) == std::max<int>(model->BlockCount, 0),
                  "every block read is drawn once");
            for (std::size_t k = 0; k < drawn.size(); ++k)
                Check(drawn[k] == static_cast<int16_t>(k + 1), "blocks are drawn in order");
        }
        checked->CurScreen = s;
        // Each screen's check gets an empty problem list.
        problems.clear();
        Check(qx::CheckScreenBlocks(*checked, path, problems) == blocks,
              "loading and checking agree on a stage");
        CheckBounds(*checked);
    }
    return 0;
}

#pragma once
// What test-play needs from the file system: a temporary copy of the stage file with the
// shown screen as it is on the map, and the game program to run it.

#include "common/Func.h"

#include <string>
#include <vector>

namespace qx {

// The user's runtime folder, else TMPDIR, else /tmp; with its "/".
std::string TestPlaySpareFolder();

// Creates a new hidden file beside stageFile, or in spareFolder when that folder takes
// none, copies stageFile's bytes into it and applies writes to the copy in the editor's
// write-back form. The copy's name (".quarx-test-XXXXXX") does not end in ".dat", so the
// game's stage-file list never shows it. Returns the copy's path, or "" with error set
// (nothing is left behind then). stageFile itself is only read.
std::string WriteTestPlayCopy(const std::string& stageFile, const std::vector<ProfileWrite>& writes,
                              std::string& error, const std::string& spareFolder = TestPlaySpareFolder());

// True for a name WriteTestPlayCopy gives.
bool IsTestPlayCopyName(const std::string& fileName);

// The game program in folder (the editor's own folder: beside it in the build and in the
// installed bin folder): its path when it is an executable regular file, else "".
std::string FindGameProgram(const std::string& folder);

}  // namespace qx

#pragma once
// Small file helpers shared by the profile and Func tests.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace qx::test {

inline std::string Bytes(const char* s, std::size_t n) { return std::string(s, n); }

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << path;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// UTF-16 bytes (with BOM) of a UTF-16 literal.
inline std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

inline std::string Fixture(const std::string& name) { return std::string(QX_TEST_DATA) + "/profile/" + name; }

inline bool RunningAsRoot() { return geteuid() == 0; }

// Runs check as an ordinary user: as root in a child process that gives up root (root
// writes read-only files and folders), else directly. True when check returned true.
inline bool AsOrdinaryUser(const std::string& ownedPath, const std::function<bool()>& check)
{
    if (!RunningAsRoot()) return check();
    constexpr uid_t kNobody = 65534;
    for (const auto& e : std::filesystem::recursive_directory_iterator(ownedPath)) {
        if (lchown(e.path().c_str(), kNobody, kNobody) != 0) return false;
    }
    if (chown(ownedPath.c_str(), kNobody, kNobody) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        const bool ok = setgid(kNobody) == 0 && setuid(kNobody) == 0 && check();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qxprofXXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        Dir = tmpl;
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Dir, ec);
    }
    std::string Path(const std::string& name) const { return Dir + "/" + name; }
    // Number of entries in the folder (a failed write must leave no temporary file).
    std::size_t EntryCount() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir)) ++n;
        return n;
    }
    std::string Dir;
};

}  // namespace qx::test

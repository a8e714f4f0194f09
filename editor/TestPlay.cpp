#include "editor/TestPlay.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

constexpr const char* kGameProgram = "Quarx";
constexpr const char* kCopyPrefix = ".quarx-test-";

// The folder part with its "/", or "" for a bare name (the current folder).
std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The whole file, or false with errno set.
bool ReadAll(const std::string& path, std::string& bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            close(fd);
            errno = e;
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

// A new private file in folder ("" is the current one) holding bytes; its path, or "" with
// error set and nothing left behind.
std::string NewCopy(const std::string& folder, const std::string& bytes, std::string& error)
{
    // A short name of fixed length: any folder can hold it.
    std::string name = folder + kCopyPrefix + "XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = (folder.empty() ? "." : folder) + ": " + std::strerror(errno);
        return "";
    }
    const bool copied = WriteAll(fd, bytes.data(), bytes.size());
    const int writeErrno = errno;
    if (close(fd) != 0 || !copied) {
        error = name + ": " + std::strerror(copied ? errno : writeErrno);
        unlink(name.c_str());
        return "";
    }
    return name;
}

}  // namespace

std::string TestPlaySpareFolder()
{
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && value[0] == '/') return WithBackslash(value);
    }
    return "/tmp/";
}

std::string WriteTestPlayCopy(const std::string& stageFile, const std::vector<ProfileWrite>& writes,
                              std::string& error, const std::string& spareFolder)
{
    std::string bytes;
    if (!ReadAll(stageFile, bytes)) {
        error = stageFile + ": " + std::strerror(errno);
        return "";
    }
    std::string name = NewCopy(FolderPart(stageFile), bytes, error);
    if (name.empty()) {
        // A set in a folder the author cannot write (an installed one): the game runs in the
        // stage file's folder all the same, so a relative sheet still resolves there.
        std::string spareError;
        name = NewCopy(spareFolder, bytes, spareError);
        if (name.empty()) {
            error += "\n" + spareError;
            return "";
        }
        error.clear();
    }
    if (!WriteProfileStrings(name, writes, &error)) {
        unlink(name.c_str());
        return "";
    }
    return name;
}

bool IsTestPlayCopyName(const std::string& fileName)
{
    const std::size_t prefix = std::strlen(kCopyPrefix);
    return fileName.size() == prefix + 6 && fileName.compare(0, prefix, kCopyPrefix) == 0;
}

std::string FindGameProgram(const std::string& folder)
{
    const std::string path = WithBackslash(folder) + kGameProgram;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return "";
    return path;
}

}  // namespace qx

/*
 * Reads whole files under a size bound, and replaces them by writing a temp file and renaming it
 * over the target. Both ReadAll and LoadRecord go through ReadBounded, while SaveRecord encodes a
 * record and hands the bytes to WriteAtomic. Between calls the object remembers its last write to
 * each path and which paths it has swept of stale temp files. No lock guards that memory, so calls
 * on one object must not overlap.
 */
#include "platform/storage/files.h"

#include "platform/storage/move_aside.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace rt {
namespace {

// Must run before any other call that may overwrite errno.
std::string ErrnoText() {
    return std::strerror(errno);
}

// An owned file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd(fd) {}
    ~UniqueFd() {
        if (fd >= 0) ::close(fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    [[nodiscard]] int Get() const { return fd; }
    [[nodiscard]] bool IsOpen() const { return fd >= 0; }
    /// Closes now and reports whether the close succeeded (it can carry a delayed write error).
    bool Close() {
        const int result = ::close(fd);
        // Cleared even when the close failed, so the destructor cannot close a number that another
        // file may have received since.
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// Set bytes mean success. The two flags single out failures that callers treat differently: a
// missing file is not logged, and a too large one may be moved aside although its content was
// never decoded.
struct ReadResult {
    std::optional<std::string> bytes;
    bool missing = false;
    bool tooLarge = false;
    std::string error;
    FileStamp stamp;  // of the open file, once fstat succeeded
};

FileStamp StampOf(const struct stat& info) {
    // Seconds are widened before multiplying to keep the product in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

ReadResult ReadBounded(const std::string& path, size_t maximum) {
    ReadResult result;
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        result.missing = errno == ENOENT;
        result.error = "cannot open: " + ErrnoText();
        return result;
    }
    struct stat info {};
    // Asking the open descriptor rather than the path ties the checks and the stamp to the file
    // being read, even if the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0) {
        result.error = "cannot stat: " + ErrnoText();
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "not a regular file";
        return result;
    }
    if (static_cast<uint64_t>(info.st_size) > maximum) {
        result.tooLarge = true;
        result.error = "size " + std::to_string(info.st_size) + " is over the limit of " + std::to_string(maximum);
        return result;
    }
    result.stamp = StampOf(info);
    // Sized to the file, with one byte more to notice a file that grew since fstat; a growing file (or one whose
    // size stat does not know) gets more room as it fills, up to one byte over the limit.
    std::string bytes;
    // A 100-byte file gets 101 bytes of room: the first read fills 100, the next returns 0, and
    // the buffer never grows.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // A full buffer of maximum + 1 bytes already proves the file too large. Below that it
            // doubles, to 4096 bytes at least: a file reported as size 0 starts with 1 byte, then
            // gets 4096, then 8192.
            if (bytes.size() > maximum) break;
            bytes.resize(std::min(maximum + 1, std::max<size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result.error = "cannot read: " + ErrnoText();
            return result;
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maximum) {
        result.tooLarge = true;
        result.error = "size is over the limit of " + std::to_string(maximum);
        return result;
    }
    bytes.resize(filled);
    result.bytes = std::move(bytes);
    return result;
}

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure, since retrying without progress could loop forever; a
        // short write just continues with the rest.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool SameFile(const struct stat& info, uint64_t device, uint64_t inode, int64_t modifiedNs) {
    const int64_t ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return static_cast<uint64_t>(info.st_dev) == device && static_cast<uint64_t>(info.st_ino) == inode &&
           ns == modifiedNs;
}

}  // namespace

Files::Files(std::filesystem::path dataDirectory, Log& log) : log(log) {
    dataPath = dataDirectory.lexically_normal().string();
    // Normalising keeps a final slash, so "/data/./game/" becomes "/data/game/" and then
    // "/data/game"; the size test preserves the root "/".
    while (dataPath.size() > 1 && dataPath.back() == '/')
        dataPath.pop_back();
}

bool Files::Exists(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::optional<FileStamp> Files::Stamp(const std::string& path) const {
    struct stat info {};
    // Follows links, as opening the file does, so this stamp can be compared with the one
    // LoadRecord hands out.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return StampOf(info);
}

std::optional<std::string> Files::ReadAll(const std::string& path) {
    ReadResult result = ReadBounded(path, kMaxFileBytes);
    if (!result.bytes && !result.missing) log.Error("File " + path + ": " + result.error);
    return std::move(result.bytes);
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes) {
    if (bytes.size() > kMaxFileBytes) {
        log.Error("File " + path + ": refusing to write " + std::to_string(bytes.size()) +
                  " bytes, over the limit of " + std::to_string(kMaxFileBytes));
        return false;
    }
    const auto last = lastWrites.find(path);
    if (last != lastWrites.end()) {
        struct stat info {};
        if (last->second.bytes == bytes && ::stat(path.c_str(), &info) == 0 &&
            SameFile(info, last->second.device, last->second.inode, last->second.modifiedNs)) {
            return true;  // same bytes as our last write, and nobody replaced the file since
        }
        // Forgotten before the attempt, so that after a failure below the same bytes are written
        // again instead of being skipped.
        lastWrites.erase(last);
    }

    RemoveStaleTemps(path);
    const std::filesystem::path target(path);
    const std::string directory = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    // The temp file sits beside the target because rename cannot cross file systems. The first
    // write of "/data/save" by process 412 uses "/data/save.tmp-412-1".
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter);
    const auto fail = [&](const std::string& what, bool removeTemp) {
        // Taken first, because unlink and the log may change errno.
        const std::string reason = ErrnoText();
        if (removeTemp) ::unlink(temp.c_str());
        log.Error("File " + path + ": write failed, " + what + ": " + reason);
        return false;
    };

    UniqueFd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!file.IsOpen()) return fail("cannot create " + temp, false);
    if (!WriteFully(file.Get(), bytes)) return fail("cannot write " + temp, true);
    // The bytes must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(file.Get()) != 0) return fail("cannot flush " + temp, true);
    if (!file.Close()) return fail("cannot close " + temp, true);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename " + temp + " over it", true);

    // The rename is only durable once the directory entry is on disk.
    UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The temp name is gone by now, so there is nothing to remove. The write is not remembered
    // either, so a retry goes through all the steps again.
    if (!dir.IsOpen() || ::fsync(dir.Get()) != 0) {
        return fail("new content is in place but the directory " + directory + " could not be flushed", false);
    }

    struct stat info {};
    // Records the identity of the renamed file for the skip test above. If stat fails, the next
    // identical write is simply carried out.
    if (::stat(path.c_str(), &info) == 0) {
        const int64_t ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        lastWrites.insert_or_assign(path, LastWrite{std::string(bytes), static_cast<uint64_t>(info.st_dev),
                                                    static_cast<uint64_t>(info.st_ino), ns});
    }
    return true;
}

void Files::RemoveStaleTemps(const std::string& path) {
    if (!sweptPaths.insert(path).second) return;
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator entries(target.has_parent_path() ? target.parent_path() : ".", ec);
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const std::string name = entries->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        // "<name>.tmp-<pid>-<n>": a temp file of a live writer (another instance mid-write) is left alone.
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        // The first non-digit must be the dash: "412-1" has both at 3 and passes, "4x2-1" has them
        // at 1 and 3 and is skipped.
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        // Our own temps are never in flight here (writes are synchronous); another process's only when it lives.
        const bool ours = pid == ::getpid();
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves
        // it gone; a refusal for lack of rights means it lives. Zero and negative numbers are
        // excluded because kill would take them as process groups.
        if (pid <= 0 || (!ours && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))) continue;
        // A separate error code, so that one failed removal does not end the loop.
        std::error_code removeError;
        std::filesystem::remove(entries->path(), removeError);
    }
}

bool Files::SaveRecord(const std::string& path, const Record& record) {
    std::string error;
    const std::optional<std::string> bytes = EncodeRecord(record, &error);
    if (!bytes) {
        // The type name is cut to 64 bytes to keep the error line short even when the name itself
        // is what was refused.
        log.Error("Record file " + path + ": cannot save '" + record.typeName.substr(0, 64) + "': " + error);
        return false;
    }
    return WriteAtomic(path, *bytes);
}

std::optional<Record> Files::LoadRecord(const std::string& path, FileStamp* readStamp) {
    ReadResult read = ReadBounded(path, RecordLimits::kMaxRecordBytes);
    if (read.missing) return std::nullopt;
    std::string reason = read.error;
    std::optional<Record> record;
    // On failure the decoder's reason replaces the empty read error, so the lines below report
    // whichever step failed.
    if (read.bytes) record = DecodeRecord(*read.bytes, &reason);
    if (record) {
        // Written only on success; after a failed load the caller's stamp keeps its old value.
        if (readStamp) *readStamp = read.stamp;
        return record;
    }
    if (!read.bytes && !read.tooLarge) {
        log.Error("Record file " + path + ": " + reason);  // unreadable, but maybe fine: leave it where it is
        return std::nullopt;
    }
    std::string moveError;
    // Reached when the content did not decode or was over the record limit. Moving comes before
    // logging so that one line can tell both the reason and where the file went.
    const std::optional<std::filesystem::path> aside = MoveAside(path, &moveError);
    log.Error("Record file " + path + " is not valid (" + reason + "); " +
              (aside ? "moved it to " + aside->string() : "could not move it aside: " + moveError));
    return std::nullopt;
}

}  // namespace rt

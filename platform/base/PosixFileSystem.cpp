// POSIX file calls, and the one atomic file writer on top of any file system.
#include "platform/base/PosixFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {
// Turns POSIX calls into Result values and builds an atomic file replacement on top of the
// FileSystem interface. Each system call's errno becomes either a code the caller can test
// (NotFound, Refused) or an Io error with the system's text. replaceFile() makes the folders, has
// writeFile() fill and flush a temporary file, renames it over the target and flushes the folder,
// in that order. It reaches the disk only through the FileSystem it is given, so it works on the
// in-memory one too.
Error ioError(const std::string& what, const std::string& path, int err) {
    return fail(Code::Io, what + " " + path + ": " + std::strerror(err));
}
} // namespace

FileSystem& posixFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

namespace {
// The link test can only match a mode from lstat() or S_IFLNK itself, since stat() and fstat()
// report what a link points to.
const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

Error refused(const std::string& path, mode_t mode) {
    return fail(Code::Refused, path + " is " + kindOf(mode) + ", not a regular file: left as it is");
}
} // namespace

Result<std::string> PosixFileSystem::readFile(const std::string& path) {
    // Looked at first, and opened without blocking or following a link: a FIFO planted at the path would
    // otherwise hold the game in open() for good, and a link would read a file from elsewhere.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return fail(Code::NotFound, "no file " + path);
        return ioError("cannot open", path, errno);
    }
    if (!S_ISREG(st.st_mode)) return refused(path, st.st_mode);
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // The file can vanish between lstat() and open(), so a missing file is tested for a second
        // time.
        if (errno == ENOENT) return fail(Code::NotFound, "no file " + path);
        if (errno == ELOOP) return refused(path, S_IFLNK); // swapped for a link since the look
        return ioError("cannot open", path, errno);
    }
    int err = 0;
    // The path may have been swapped since lstat(), so the type is checked again on the
    // descriptor, which can no longer change to another file.
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(path, st.st_mode);
    }
    if (err) {
        ::close(fd);
        return ioError("cannot read", path, err);
    }
    std::string bytes;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close(), which may overwrite errno.
            err = errno;
            ::close(fd);
            return ioError("cannot read", path, err);
        }
        if (n == 0) break;
        // A read may return fewer bytes than asked for; only 0 means the end, so the loop appends
        // what came and goes on.
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return bytes;
}

Result<int> PosixFileSystem::openForWrite(const std::string& path) {
    int fd;
    do {
        // O_EXCL makes the existence check and the creation one step: of two processes trying the
        // same name, one gets the file and the other EEXIST.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) {
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refused(path, st.st_mode);
            return fail(Code::Refused, path + " already exists: left as it is");
        }
        return ioError("cannot create", path, errno);
    }
    return fd;
}

// May write less than it was given and returns the count; the caller sends the rest, as
// writeFile() does. Only an interrupted call is repeated here.
Result<size_t> PosixFileSystem::write(int file, std::string_view data) {
    for (;;) {
        ssize_t n = ::write(file, data.data(), data.size());
        if (n >= 0) return size_t(n);
        if (errno != EINTR) return fail(Code::Io, std::string("cannot write: ") + std::strerror(errno));
    }
}

Status PosixFileSystem::sync(int file) {
    if (::fsync(file) != 0) return fail(Code::Io, std::string("cannot flush: ") + std::strerror(errno));
    return {};
}

Status PosixFileSystem::close(int file) {
    // No retry on EINTR: the descriptor is gone either way on Linux.
    if (::close(file) != 0 && errno != EINTR)
        return fail(Code::Io, std::string("cannot close: ") + std::strerror(errno));
    return {};
}

Status PosixFileSystem::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return ioError("cannot rename to", to, errno);
    return {};
}

Status PosixFileSystem::makeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return {};
    // Kept because the stat() below may overwrite it, and the error should tell why mkdir()
    // failed. A directory that already stands is a success, also when reached through a link.
    int err = errno;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return ioError("cannot create directory", path, err);
}

Status PosixFileSystem::syncDirectory(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int rc = fd < 0 ? -1 : ::fsync(fd);
    // Taken before close() can change it; it is used only when open() or fsync() failed.
    int err = errno;
    if (fd >= 0) ::close(fd);
    if (rc != 0) return ioError("cannot flush directory", path, err);
    return {};
}

Status PosixFileSystem::remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ioError("cannot remove", path, errno);
    return {};
}

namespace {
// The folder part of a path: "/data/a.json" gives "/data", "/a.json" gives "/", and a bare
// "a.json" gives "." for the working directory.
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

Status writeFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
    // The name is this process's own: whatever stands there is a left-over of an earlier run (or planted),
    // so it goes, and the file is created afresh.
    if (auto s = fs.remove(path); !s.ok()) return s.error();
    auto file = fs.openForWrite(path);
    if (!file.ok()) return file.error();
    // For failures while the handle is still open: closes it and drops the half-written file, but
    // returns the first error rather than one from the clean-up.
    auto cleanUp = [&](const Error& e) -> Status {
        (void)fs.close(file.value());
        (void)fs.remove(path);
        return e;
    };
    while (!bytes.empty()) {
        auto n = fs.write(file.value(), bytes);
        if (!n.ok()) return cleanUp(n.error());
        // A count of 0 would loop for ever, and one past the remaining bytes would break
        // remove_prefix().
        if (n.value() == 0 || n.value() > bytes.size())
            return cleanUp(fail(Code::Io, "cannot write " + path));
        bytes.remove_prefix(n.value());
    }
    // Flushed before the caller renames it; otherwise a crash could leave the final name on a file
    // whose bytes had not reached the disk.
    if (auto s = fs.sync(file.value()); !s.ok()) return cleanUp(s.error());
    if (auto s = fs.close(file.value()); !s.ok()) {
        (void)fs.remove(path);
        return s.error();
    }
    return {};
}

// Makes each folder from the top down, since makeDirectory() needs the parent. For "/a/b" it stops
// at i = 2 for "/a" and at i = 4 for "/a/b"; for "/" it makes nothing.
Status makeDirectories(FileSystem& fs, const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        if (dir[i - 1] == '/') continue; // root or a doubled separator
        BRINDEL_TRY(fs.makeDirectory(dir.substr(0, i)));
    }
    return {};
}
} // namespace

Status replaceFile(FileSystem& fs, const std::string& path, std::string_view bytes,
                   const std::string& temporary) {
    const std::string dir = parentOf(path);
    // The default name lies beside the target, so both are in one folder and the rename does not
    // cross file systems, where it would fail.
    const std::string tmp = temporary.empty() ? path + ".tmp." + std::to_string(long(::getpid())) : temporary;
    BRINDEL_TRY(makeDirectories(fs, dir));
    BRINDEL_TRY(writeFile(fs, tmp, bytes));
    if (auto s = fs.rename(tmp, path); !s.ok()) {
        (void)fs.remove(tmp);
        return s.error();
    }
    // The rename is done by now, so `path` already holds the new bytes even when this error is
    // returned.
    if (auto s = fs.syncDirectory(dir); !s.ok())
        return fail(Code::Io, "saved, but the directory was not flushed: " + s.error().message);
    return {};
}

} // namespace base

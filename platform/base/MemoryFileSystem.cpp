// Files in memory, answering as the POSIX calls do (platform/base/PosixFileSystem.cpp).
#include "platform/base/MemoryFileSystem.h"

namespace base {
namespace {

// Keeps whole files as strings in a map and takes them through the open, write, sync, close and
// rename steps a disk would need. files_ leads from a path to shared bytes and open_ from a handle
// to those same bytes, so renaming or removing a path leaves an open handle usable. Directories
// are a separate set, and a path joins files_ or directories_ only when its parent is already in
// that set.
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

Error noSuch(const std::string& what, const std::string& path) {
    return fail(Code::Io, what + " " + path + ": No such file or directory");
}

} // namespace

bool MemoryFileSystem::isDirectory(const std::string& path) const {
    return directories_.count(path) != 0;
}

Result<std::string> MemoryFileSystem::readFile(const std::string& path) {
    if (isDirectory(path))
        return fail(Code::Refused, path + " is a directory, not a regular file: left as it is");
    auto it = files_.find(path);
    if (it == files_.end()) return fail(Code::NotFound, "no file " + path);
    // Hands out a copy, so later writes through an open handle do not change what the caller got.
    return *it->second;
}

Result<int> MemoryFileSystem::openForWrite(const std::string& path) {
    if (isDirectory(path))
        return fail(Code::Refused, path + " is a directory, not a regular file: left as it is");
    if (files_.count(path)) return fail(Code::Refused, path + " already exists: left as it is");
    if (!isDirectory(parentOf(path))) return noSuch("cannot create", path);
    auto file = std::make_shared<std::string>();
    files_[path] = file;
    // Both maps share one string: open "/a.tmp", rename it to "/a", and further writes on the
    // handle land in "/a".
    open_[next_] = file;
    return next_++;
}

Result<size_t> MemoryFileSystem::write(int file, std::string_view data) {
    auto it = open_.find(file);
    if (it == open_.end()) return fail(Code::Io, "cannot write: Bad file descriptor");
    it->second->append(data);
    return data.size();
}

// Bytes are in place once write() returns, so there is nothing to flush; only an unknown or closed
// handle fails.
Status MemoryFileSystem::sync(int file) {
    if (!open_.count(file)) return fail(Code::Io, "cannot flush: Bad file descriptor");
    return {};
}

Status MemoryFileSystem::close(int file) {
    if (!open_.erase(file)) return fail(Code::Io, "cannot close: Bad file descriptor");
    return {};
}

Status MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    auto it = files_.find(from);
    if (it == files_.end()) return noSuch("cannot rename to", to);
    if (isDirectory(to)) return fail(Code::Io, "cannot rename to " + to + ": Is a directory");
    if (!isDirectory(parentOf(to))) return noSuch("cannot rename to", to);
    // Taken out before erase() ends the iterator. The assignment below replaces any file at `to`,
    // and a rename onto itself changes nothing.
    auto file = it->second;
    files_.erase(it);
    files_[to] = std::move(file);
    return {};
}

Status MemoryFileSystem::makeDirectory(const std::string& path) {
    if (isDirectory(path)) return {};
    if (files_.count(path)) return fail(Code::Io, "cannot create directory " + path + ": File exists");
    if (!isDirectory(parentOf(path))) return noSuch("cannot create directory", path);
    directories_.insert(path);
    return {};
}

Status MemoryFileSystem::syncDirectory(const std::string& path) {
    if (!isDirectory(path)) return noSuch("cannot flush directory", path);
    return {};
}

Status MemoryFileSystem::remove(const std::string& path) {
    if (isDirectory(path)) return fail(Code::Io, "cannot remove " + path + ": Is a directory");
    // An absent file counts as removed, which writeFile() relies on when it clears the temporary
    // name.
    files_.erase(path);
    return {};
}

Status MemoryFileSystem::put(const std::string& path, std::string bytes) {
    if (isDirectory(path))
        return fail(Code::Refused, path + " is a directory, not a regular file: left as it is");
    if (!isDirectory(parentOf(path))) return noSuch("cannot create", path);
    // A fresh string, so a handle still open on the old one does not write into the new contents.
    files_[path] = std::make_shared<std::string>(std::move(bytes));
    return {};
}

} // namespace base

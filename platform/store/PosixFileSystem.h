// The store's file calls on POSIX (Linux, emscripten).
#pragma once
#include "platform/store/FileSystem.h"

namespace store {

// Works by path and by descriptor: openForWrite gives the int that write, sync and close then
// take, while the other calls name their file or directory.
class PosixFileSystem : public FileSystem {
  public:
    Result<std::string> readFile(const std::string& path) override;
    Result<int> openForWrite(const std::string& path) override;
    // Gives a count, which the caller can compare with data.size().
    Result<size_t> write(int file, std::string_view data) override;
    Status sync(int file) override;
    Status close(int file) override;
    Status rename(const std::string& from, const std::string& to) override;
    Status makeDirectory(const std::string& path) override;
    Status syncDirectory(const std::string& path) override;
    Status remove(const std::string& path) override;
};

} // namespace store

// The file calls on POSIX (Linux; the phone build keeps its files in memory).
#pragma once
#include "platform/base/FileSystem.h"

namespace base {

class PosixFileSystem : public FileSystem {
  public:
    Result<std::string> readFile(const std::string& path) override;
    Result<int> openForWrite(const std::string& path) override;
    Result<size_t> write(int file, std::string_view data) override;
    Status sync(int file) override;
    Status close(int file) override;
    Status rename(const std::string& from, const std::string& to) override;
    Status makeDirectory(const std::string& path) override;
    Status syncDirectory(const std::string& path) override;
    Status remove(const std::string& path) override;
};

// Plain POSIX calls.
FileSystem& posixFileSystem();

// Writes `bytes` to `path` in one step for any reader: into `temporary` (default `<path>.tmp.<pid>`, a name
// of this process's own, made afresh), flushed, renamed over `path`, and the folder flushed. On any
// failure `path` keeps what it held and the temporary file is gone.
Status replaceFile(FileSystem& fs, const std::string& path, std::string_view bytes,
                   const std::string& temporary = {});

} // namespace base

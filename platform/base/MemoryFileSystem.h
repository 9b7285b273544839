// Files kept in memory, with the same answers as the POSIX calls for what the save store does: the
// phone build's file system (its data directory copied into the browser's storage by the web back end).
// Paths are absolute, "/" always stands; a file goes on being written through its handle when renamed.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/base/FileSystem.h"

namespace base {

class MemoryFileSystem : public FileSystem {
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

    // Puts a file there as it is, in a directory that stands (what was kept elsewhere comes back).
    Status put(const std::string& path, std::string bytes);

  private:
    bool isDirectory(const std::string& path) const;
    std::map<std::string, std::shared_ptr<std::string>> files_;
    std::set<std::string> directories_{"/"};
    std::map<int, std::shared_ptr<std::string>> open_;
    int next_ = 3;
};

} // namespace base

// The few file calls saves make, behind one seam: back ends with a file system of their own (the phone's
// storage) provide it as a service, and tests fail each call in turn.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace base {

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // The whole file: NotFound when it does not exist, Refused when something other than a regular file
    // stands there (never followed, never waited on), Io when it cannot be read.
    virtual Result<std::string> readFile(const std::string& path) = 0;
    // Creates a new file for writing; Refused when anything already stands at the path (never followed).
    // The handle goes to write, sync and close.
    virtual Result<int> openForWrite(const std::string& path) = 0;
    // Writes some of `data`: how many bytes went, possibly fewer than asked.
    virtual Result<size_t> write(int file, std::string_view data) = 0;
    virtual Status sync(int file) = 0;
    virtual Status close(int file) = 0;
    // Replaces `to` in one step (a link standing at `to` is replaced, not followed).
    virtual Status rename(const std::string& from, const std::string& to) = 0;
    // Creates one directory; fine when it is already there.
    virtual Status makeDirectory(const std::string& path) = 0;
    // Flushes a directory's entries (a rename in it) to disk.
    virtual Status syncDirectory(const std::string& path) = 0;
    virtual Status remove(const std::string& path) = 0;
};

} // namespace base

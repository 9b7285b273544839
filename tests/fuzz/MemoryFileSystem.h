// Files in memory for the fuzz targets, created afresh like the real ones: a fuzzer never touches the disk.
#pragma once

#include <map>
#include <string>

#include "platform/store/SaveFile.h"

namespace fuzzing {

// Maps each path to its whole content. `files` is public so that a fuzz target can put in the
// starting files and look at the result directly.
class MemoryFileSystem : public store::FileSystem {
  public:
    std::map<std::string, std::string> files;

    store::Result<std::string> readFile(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end()) return store::fail(store::Code::NotFound, "no file");
        return it->second;
    }
    // Only creates: a path that exists is Refused, so leftovers are never overwritten through a
    // handle. The new file is there, empty, before the first write.
    store::Result<int> openForWrite(const std::string& path) override {
        if (files.count(path)) return store::fail(store::Code::Refused, "already there");
        int h = next_++;
        open_[h] = path;
        files[path].clear();
        return h;
    }
    store::Result<size_t> write(int file, std::string_view data) override {
        // Appends all the data, so there are no short writes. A handle that is closed or unknown
        // makes `at` throw.
        files[open_.at(file)].append(data);
        return data.size();
    }
    store::Status sync(int) override { return {}; }
    store::Status close(int file) override {
        open_.erase(file);
        return {};
    }
    store::Status rename(const std::string& from, const std::string& to) override {
        // Replaces a target that already exists.
        files[to] = files[from];
        files.erase(from);
        return {};
    }
    store::Status makeDirectory(const std::string&) override { return {}; }
    store::Status syncDirectory(const std::string&) override { return {}; }
    store::Status remove(const std::string& path) override {
        files.erase(path);
        return {};
    }

  private:
    int next_ = 3;
    // Open handles by number; an entry lasts from `openForWrite` to `close`.
    std::map<int, std::string> open_;
};

} // namespace fuzzing

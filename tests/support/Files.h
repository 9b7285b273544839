// Files for tests: a temporary directory removed afterwards, and whole-file reads and writes.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
  public:
    explicit TempDir(const std::string& tag = "brindel");
    ~TempDir(); // also removes what a test made read-only
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// tests/data inside the repository (the JSON conformance cases live in JSONTestSuite/).
std::filesystem::path testdataDir();

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);

} // namespace testing_support

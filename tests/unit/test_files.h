#pragma once
// Small helpers for tests that touch the file system.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lexinor::test {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a file in this folder, as the programs take paths.
    [[nodiscard]] std::string File(const std::string& name) const;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
[[nodiscard]] std::vector<uint8_t> ReadBytes(const std::string& path);
[[nodiscard]] bool Exists(const std::string& path);
void SetReadOnly(const std::string& path, bool readOnly);

std::vector<uint8_t> Bytes(const std::string& text);

}  // namespace lexinor::test

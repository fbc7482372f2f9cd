#pragma once
// An allocation that fails while a command reads or builds from a file: a 32-bit program has
// little room, and both command-line tools then name the file that was too large instead of
// the bare failure.

#include <new>
#include <string>
#include <utility>

namespace common::cli {

inline constexpr const char* kTooLargeForMemory = "too large to be handled in memory";

// "PATH: too large to be handled in memory"; "-" is standard input.
[[nodiscard]] std::string TooLargeForMemory(const std::string& path);

// A failed allocation known to be about one file.
class FileTooLarge : public std::bad_alloc {
public:
    explicit FileTooLarge(std::string path) : path_(std::move(path)) {}
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs work; an allocation that fails in it is about path, unless an inner call named its
// own file already.
template <typename Work>
decltype(auto) ForFile(const std::string& path, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const FileTooLarge&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw FileTooLarge(path);
    }
}

}  // namespace common::cli

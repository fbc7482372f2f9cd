/*
 * Implements the file helpers, child-process runners and replace seam that the file tests share.
 * TempDir gives each test its own folder and removes it at the end. The process helpers fork, so
 * body works on a copy of the parent's memory and only files or the exit status carry its results
 * back. ReplaceSeamGuard installs hooks that read variables of this file, so a later call for the
 * same hook takes the place of the earlier one.
 */
#include "tests/unit/test_files.h"

#include <algorithm>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#include <iterator>
#include <random>
#include <stdexcept>

using common::ReplaceSeamForTesting;
using common::ReplaceStep;

namespace lexinor::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) {
    std::random_device rd;
    // create_directory returns false when the name already exists, so another random name is
    // tried; other errors throw. It makes only the last folder of the path, so base must exist.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("lexinor-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests leave read-only entries behind. An entry gets its permissions before the iterator
    // steps on and descends into it, so a locked folder can be opened and emptied.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const {
    // An empty name gives the folder itself with a trailing separator.
    return (path_ / name).string();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, for example when the parent folder is missing, since writing to
    // an unopened stream sets its error state.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

void SetReadOnly(const std::string& path, bool readOnly) {
    using std::filesystem::perms;
    // Changes only the write bits. Turning read-only off grants writing to owner, group and
    // others, whatever was set before.
    std::filesystem::permissions(
        path, perms::owner_write | perms::group_write | perms::others_write,
        readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

#ifndef _WIN32
bool RunsWithin(std::chrono::seconds limit, const std::function<bool()>& body) {
    // The child reports through its exit code: 0 for true, 1 for false. It leaves by _exit, which
    // skips the parent's exit handlers and buffered output.
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        ::_exit(body() ? 0 : 1);
    }
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code, so WIFEXITED is asked first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void KillAtRandomMoment(uint32_t seed, std::chrono::microseconds maxDelay, uint64_t maxFileSize,
                        const std::function<void()>& body) {
    std::mt19937 random(seed);
    const bool bySizeLimit = (seed & 1) != 0;
    // Needs maxDelay of at least 1 microsecond and maxFileSize of at least 2, or a range would be
    // empty. A maxFileSize of 100 gives limits from 1 to 99.
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<int64_t>(0, maxDelay.count() - 1)(random));
    const auto limit = std::uniform_int_distribution<uint64_t>(1, maxFileSize - 1)(random);
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (child == 0) {
        if (bySizeLimit) {
            // If the signal were ignored, a write past the limit would only return an error and
            // the child would live on.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        body();
        ::_exit(0);
    }
    if (!bySizeLimit) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

bool MoreKillRounds(uint32_t round, uint32_t planned, int oldSeen, int newSeen) {
    // With 40 planned rounds, 0 to 39 always run and 40 to 103 only while one outcome is missing.
    return round < planned ||
           ((oldSeen == 0 || newSeen == 0) && round < planned + kExtraKillRounds);
}

std::chrono::microseconds KillWindow(std::chrono::microseconds base, uint32_t round,
                                     uint32_t planned) {
    // With 40 planned rounds, rounds 40 to 43 double the base, 44 to 47 take it times four, and
    // from round 76 on it stays at 1024 times.
    const uint32_t doublings =
        round < planned ? 0 : std::min<uint32_t>((round - planned) / 4 + 1, 10);
    return base * (int64_t{1} << doublings);
}
#endif

namespace {
ReplaceStep failingStep{};
int failingCode = 0;
int runsToSkip = 0;
uint32_t nextToken = 0;
}  // namespace

void ReplaceSeamGuard::FailAt(ReplaceStep step, int error, int skip) {
    failingStep = step;
    failingCode = error;
    runsToSkip = skip;
    ReplaceSeamForTesting().failStep = [](ReplaceStep s) {
        if (s != failingStep) {
            return 0;
        }
        // Only runs of the chosen step count. With skip 1 its first run passes and the second and
        // later ones fail.
        return runsToSkip-- > 0 ? 0 : failingCode;
    };
}

void ReplaceSeamGuard::TokensFrom(uint32_t first) {
    nextToken = first;
    ReplaceSeamForTesting().nextToken = [] { return nextToken++; };
}

}  // namespace lexinor::test

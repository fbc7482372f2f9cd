/*
 * Builds car records, data images and game folders with predictable content, and runs a test body
 * where its writes fail. A data image is a filler block up to CarTableOffset followed by the
 * records in order. On POSIX the body runs in a forked child, so only its exit status comes back;
 * on Windows it runs in place.
 */
#include "tests/unit/installer_fixture.h"

#include <cstdlib>
#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "platform/file_functions.h"

using common::CanOpenForWriting;
using common::kPathSeparator;

namespace carsetta::test {

CarRecord MakeRecord(const std::string& code, const std::string& id1, const std::string& id2,
                     const std::string& name, uint8_t seed) {
    CarRecord r;
    for (std::size_t i = 0; i < r.bytes.size(); ++i) {
        // With seed 3, byte 4 is 4 * 3 = 12 and byte 104, a multiple of 13, is 3 + 104 / 97 = 4.
        r.bytes[i] = static_cast<uint8_t>((i % 13 == 0) ? seed + i / 97 : (i % 5) * seed);
    }
    const auto put = [&r](std::size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), r.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        // The filler after the text is mostly nonzero, so without this zero the text would run on
        // into it.
        r.bytes[at + text.size()] = 0;
    };
    put(kCarCodeText, code);
    put(kCarIdentityText1, id1);
    put(kCarIdentityText2, id2);
    put(kCarNameText, name);
    return r;
}

std::vector<uint8_t> MakeDataImage(const std::vector<CarRecord>& records) {
    std::vector<uint8_t> image(CarTableOffset);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i % 251 < 40 ? i % 7 : 0);
    }
    for (const auto& r : records) {
        image.insert(image.end(), r.bytes.begin(), r.bytes.end());
    }
    return image;
}

std::string MakeGameFolder(const TempDir& dir) {
    const auto folder = dir.Path() / "game";
    std::filesystem::create_directories(folder / "GLOBAL");
    return folder.string();
}

std::string DataFile(const std::string& gameFolder) {
    return gameFolder + kPathSeparator + "GLOBAL" + kPathSeparator + "GlobalB.lzc";
}

#ifdef _WIN32
bool RunWithFailingWrites(const std::function<bool()>& body, uint64_t) {
    return body();
}
bool CanLimitFileSize() {
    return false;
}
bool ReadOnlyStopsWrites(const std::string& path) {
    return !CanOpenForWriting(path);
}
#else
bool RunWithFailingWrites(const std::function<bool()>& body, uint64_t fileSizeLimit) {
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        if (fileSizeLimit == 0) {
            // Root passes permission checks, so it must give up its rights first.
            if (::geteuid() == 0 && ::setuid(65534) != 0) {
                ::_exit(2);
            }
        } else {
            // By default this signal kills the process; ignored, the oversized write fails with an
            // error the body can handle.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(2);
            }
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return false;
    }
    // A child ended by a signal, or by exit code 1 or 2, counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
bool CanLimitFileSize() {
    return true;
}
bool ReadOnlyStopsWrites(const std::string&) {
    return true;
}
#endif

}  // namespace carsetta::test

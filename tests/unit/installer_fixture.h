#pragma once
// Car records, data files and game folders for the installer's tests, and a way to run a piece
// of a test where writes fail: as an unprivileged user (root writes read-only files) or under a
// file size limit. Both only exist on POSIX; under Wine the read-only attribute does the job.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "installer/car_config.h"
#include "tests/unit/test_files.h"

namespace carsetta::test {

// The file helpers every test shares.
using namespace lexinor::test;

// A record whose four texts are set and whose other bytes follow from seed.
CarRecord MakeRecord(const std::string& code, const std::string& id1, const std::string& id2,
                     const std::string& name, uint8_t seed);

// An expanded GlobalB.lzc: made-up bytes before the car table, then the records from slot 0.
std::vector<uint8_t> MakeDataImage(const std::vector<CarRecord>& records);

// A game folder with GLOBAL/ in dir; returns the folder (without a trailing separator).
std::string MakeGameFolder(const TempDir& dir);
std::string DataFile(const std::string& gameFolder);

// Runs body in a child process that cannot write files it does not own (fileSizeLimit 0) or
// whose writes beyond fileSizeLimit bytes fail; true when body returned true there.
// Without fork the body runs in this process.
bool RunWithFailingWrites(const std::function<bool()>& body, uint64_t fileSizeLimit = 0);
// True when a file made read-only cannot be written inside RunWithFailingWrites; not so under
// Wine run as root, where the read-only attribute does not stop a write.
bool ReadOnlyStopsWrites(const std::string& path);
// True where RunWithFailingWrites can limit the file size.
bool CanLimitFileSize();

}  // namespace carsetta::test

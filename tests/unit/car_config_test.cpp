/*
 * Checks car configuration files from packing to installation: decoding the header and shifted
 * payload, turning a slot number into a data offset, choosing and reading a file through scripted
 * dialogs, and writing the record over a matching car. Broken inputs are mostly made by altering a
 * good packed file, so that each case reaches one particular check. The dialog answer has to be
 * queued before each read, and the stream tests compare the whole data image to catch stray writes
 * as well as missing ones.
 */
#include "installer/car_config.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "tests/support/scripted_dialogs.h"
#include "installer/installer.h"
#include "installer/jdlz.h"
#include "tests/unit/installer_fixture.h"
#include "tests/unit/large_file.h"
#include "tools/jdlz/car_config_pack.h"
#include "tools/jdlz/jdlz_compress.h"

using lexinor::FileDialogCall;
using lexinor::ScriptedFileDialogs;
using lexinor::ScriptedMessages;

namespace carsetta {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

const CarRecord kSample = test::MakeRecord("SAMPLE", "sample_id", "sample_body", "Sample Car", 3);

TEST(CarConfig, DecodesWhatThePackerWritesWhateverTheReservedBytes) {
    Bytes file = PackCarConfig(kSample, 5);
    // Fills bytes 8 to 39 with changing non-zero values, leaving the first eight bytes and the
    // payload from 40 on alone. A decoder that looked at these bytes would fail here.
    for (std::size_t i = 8; i < 40; ++i) {
        file[i] = static_cast<uint8_t>(i * 31);
    }
    CarConfigHeader header;
    CarRecord record;
    ASSERT_EQ(DecodeCarConfig(file, header, record), CarConfigStatus::Decoded);
    EXPECT_EQ(header.slot, 5u);
    EXPECT_EQ(record.bytes, kSample.bytes);
}

TEST(CarConfig, PayloadIsStoredShiftedSeedFlagBytesIncluded) {
    const Bytes file = PackCarConfig(kSample, 0);
    const Bytes archive = CompressJdlz(kSample.bytes);
    // The archive's own header is left out of the file and the 40-byte header takes its place.
    ASSERT_EQ(file.size(), archive.size() - kJdlzHeaderSize + kCarConfigHeaderSize);
    for (std::size_t i = 40; i < file.size(); ++i) {
        // File byte 40 pairs with archive byte 16, the first after the archive header. The cast
        // matters because the addition is done in int and has to wrap to one byte: 250 plus 10,
        // for instance, must give 4.
        ASSERT_EQ(static_cast<uint8_t>(file[i] + PayloadShift), archive[i - 40 + 16]) << i;
    }
}

// Three literals: a payload that ends cleanly between tokens, 3213 bytes short of a record.
Bytes ShortRecordFile() {
    Bytes file = {'C', 'F', 'G', '1', 1, 0, 0, 0};
    file.resize(40);
    // The shift is subtracted here because decoding adds it back. The two zero flag bytes make the
    // tokens after them literals, so only 'a', 'b' and 'c' come out of the 3216 bytes a record
    // needs.
    for (uint8_t b : Bytes{0x00, 0x00, 'a', 'b', 'c'}) {
        file.push_back(static_cast<uint8_t>(b - PayloadShift));
    }
    return file;
}

TEST(CarConfig, RejectedFiles) {
    const Bytes good = PackCarConfig(kSample, 0);
    Bytes badMagic = {'C', 'F', 'G', '2'};
    badMagic.insert(badMagic.end(), good.begin() + 4, good.end());
    Bytes unshifted = good;
    // Adding the shift turns the payload back into plain archive bytes, which the decoder then
    // shifts once more and cannot unpack. The header stays good, so the failure comes from the
    // payload.
    for (std::size_t i = 40; i < unshifted.size(); ++i) {
        unshifted[i] = static_cast<uint8_t>(unshifted[i] + PayloadShift);
    }
    const Bytes shortRecord = ShortRecordFile();
    struct Case {
        const char* reason;
        Bytes file;
        CarConfigStatus expected;
    };
    // The expected status shows how far decoding got. At 39 bytes the header is incomplete and the
    // file is Corrupted; at 40 the header passes and the missing payload gives CannotProcess.
    const Case cases[] = {
        {"empty", {}, CarConfigStatus::Corrupted},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 39),
         CarConfigStatus::Corrupted},
        {"magic CFG2", badMagic, CarConfigStatus::Corrupted},
        {"header only: no seed flag bytes", Bytes(good.begin(), good.begin() + 40),
         CarConfigStatus::CannotProcess},
        {"seed flag bytes only", Bytes(good.begin(), good.begin() + 42),
         CarConfigStatus::CannotProcess},
        {"payload cut inside", Bytes(good.begin(), good.end() - 5), CarConfigStatus::CannotProcess},
        {"payload short of a whole record", shortRecord, CarConfigStatus::CannotProcess},
        {"payload stored without the shift", unshifted, CarConfigStatus::CannotProcess},
    };
    for (const auto& c : cases) {
        CarConfigHeader header;
        CarRecord record;
        EXPECT_EQ(DecodeCarConfig(c.file, header, record), c.expected) << c.reason;
    }
}

// Slot 1334977 is the last whose offset fits in 32 bits: it gives 4294964896, and another 3216
// would pass 4294967295 and wrap to 816. Slots from there on give 0xFFFFFFFF instead of a small
// offset that looks valid.
TEST(CarConfig, SlotOffsets) {
    EXPECT_EQ(CarSlotOffset(0), 1678864u);
    EXPECT_EQ(CarSlotOffset(1), 1678864u + 3216u);
    EXPECT_EQ(CarSlotOffset(5), 1678864u + 5u * 3216u);
    EXPECT_EQ(CarSlotOffset(1334977), 1678864u + 1334977u * 3216u);
    EXPECT_EQ(CarSlotOffset(1334978), 0xFFFFFFFFu);  // would wrap
    EXPECT_EQ(CarSlotOffset(0xFFFFFFFF), 0xFFFFFFFFu);
}

TEST(CarConfig, TextsEndAtTheirNulOrAtTheRecordEnd) {
    CarRecord r;
    // With no zero byte except at 70, the text at 64 covers bytes 64 to 69, and the one at 192 has
    // to stop at the record's end. Starting exactly at the end gives an empty text.
    r.bytes.fill('x');
    r.bytes[70] = 0;
    EXPECT_EQ(r.Text(64), "xxxxxx");
    EXPECT_EQ(r.Text(192).size(), CarRecordSize - 192);
    EXPECT_EQ(r.Text(CarRecordSize), "");
}

// Queues one answer for each read, so the dialog never runs out. The messages and the record are
// kept between reads, which is why tests with several reads look at the last message.
struct ReadFixture {
    TempDir dir;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    CarRecord record;

    uint32_t Read(const std::string& path) {
        dialogs.QueueAnswer(path);
        return ReadCarConfig(dialogs, messages, record);
    }
};

TEST(ReadCarConfig, AsksForAU1carFileWithoutOwner) {
    ReadFixture f;
    // A cancelled dialog returns 0 without a message. Zero cannot be mistaken for a slot, since
    // slot 0 already lies at 1678864.
    EXPECT_EQ(f.Read(""), 0u);
    EXPECT_TRUE(f.messages.Shown().empty());
    ASSERT_EQ(f.dialogs.Calls().size(), 1u);
    const FileDialogCall& call = f.dialogs.Calls()[0];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.owner, nullptr);
    EXPECT_EQ(call.filter.description, "Tarvo:U CarConfig (*.u1car)");
    EXPECT_EQ(call.filter.pattern, "*.u1car");
    EXPECT_EQ(call.defaultExtension, "u1car");
    EXPECT_EQ(call.flags, 0x81000u);
    EXPECT_EQ(call.initialDirectory, "");
}

TEST(ReadCarConfig, ReturnsTheSlotOffsetAndTheRecord) {
    ReadFixture f;
    const auto path = f.dir.File("sample.u1car");
    test::WriteBytes(path, PackCarConfig(kSample, 5));
    EXPECT_EQ(f.Read(path), 1678864u + 5u * 3216u);
    EXPECT_EQ(f.record.bytes, kSample.bytes);
    EXPECT_TRUE(f.messages.Shown().empty());
}

// A payload whose first token is a match, with nothing before it to copy.
Bytes MatchBeforeTheStart() {
    Bytes file = {'C', 'F', 'G', '1', 0, 0, 0, 0};
    file.resize(40);
    // The low bit set in the first flag byte makes the first token a match, where the zero flags
    // of ShortRecordFile give literals.
    for (uint8_t b : Bytes{0x01, 0x01, 0x00, 0x00}) {
        file.push_back(static_cast<uint8_t>(b - PayloadShift));
    }
    return file;
}

TEST(ReadCarConfig, MessagesForRejectedFiles) {
    ReadFixture f;
    const Bytes good = PackCarConfig(kSample, 0);
    struct Case {
        const char* name;
        bool create;
        Bytes contents;
        std::string prefix, suffix;
    };
    const Case cases[] = {
        {"missing.u1car", false, {}, "ERROR: Failed to open file: ", ""},
        {"empty.u1car", true, {}, "ERROR: Corrupted file: ", ""},
        {"short.u1car", true, Bytes(good.begin(), good.begin() + 30),
         "ERROR: Corrupted file: ", ""},
        {"header.u1car", true, Bytes(good.begin(), good.begin() + 40),
         "ERROR: Can't process file: ", "\r\nProbably corrupted."},
        {"match.u1car", true, MatchBeforeTheStart(),
         "ERROR: Can't process file: ", "\r\nProbably corrupted."},
        {"cut.u1car", true, ShortRecordFile(),
         "ERROR: Can't process file: ", "\r\nProbably corrupted."},
    };
    for (const auto& c : cases) {
        const auto path = f.dir.File(c.name);
        if (c.create) {
            test::WriteBytes(path, c.contents);
        }
        EXPECT_EQ(f.Read(path), 0u) << c.name;
        ASSERT_FALSE(f.messages.Shown().empty()) << c.name;
        EXPECT_EQ(f.messages.Shown().back(), c.prefix + path + c.suffix);
    }
    // One message for each case: none failed silently and none reported twice.
    EXPECT_EQ(f.messages.Shown().size(), std::size(cases));
    EXPECT_EQ(f.Read(f.dir.Path().string()), 0u);  // a folder
    EXPECT_EQ(f.messages.Shown().back(), "ERROR: Failed to open file: " + f.dir.Path().string());
}

TEST(ReadCarConfig, FilesOf2GiBOrMoreAreJudgedByTheirHeader) {
    ReadFixture f;
    const Bytes good = PackCarConfig(kSample, 0);
    Bytes otherMagic = good;
    otherMagic[3] = '2';
    const auto path = f.dir.File("big.u1car");
    // The wrong magic is reported even at this size, so the header has to be judged before the
    // length is refused.
    test::WriteSparseFile(path, otherMagic, test::kTwoGiB);
    EXPECT_EQ(f.Read(path), 0u);
    EXPECT_EQ(f.messages.Shown().back(), "ERROR: Corrupted file: " + path);
    // A good header, but too long to be read whole.
    for (const uint64_t size : {test::kTwoGiB, 2 * test::kTwoGiB + 64}) {
        // The second size is 4 GiB plus 64, which cut to 32 bits would be just 64. The length must
        // therefore be compared in 64 bits.
        test::WriteSparseFile(path, good, size);
        EXPECT_EQ(f.Read(path), 0u);
        EXPECT_EQ(f.messages.Shown().back(), "ERROR: Failed to open file: " + path);
    }
}

// A stream over a data image whose writes fail when asked to.
class DataBuf : public std::stringbuf {
public:
    DataBuf(const Bytes& image, bool failWrites)
        : std::stringbuf(std::string(image.begin(), image.end()),
                         std::ios::in | std::ios::out | std::ios::binary),
          failWrites_(failWrites) {}

protected:
    // Taking fewer characters than asked makes ostream::write set badbit, which is how the failure
    // reaches the caller. Reading and seeking are untouched, so the checks before the write still
    // work.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return failWrites_ ? 0 : std::stringbuf::xsputn(s, n);
    }

private:
    bool failWrites_;
};

Bytes Contents(DataBuf& buf) {
    const std::string s = buf.str();
    return {s.begin(), s.end()};
}

TEST(InstallCarRecord, ReplacesTheSameCarOnly) {
    // Slot 0 holds a different car. Slot 1 shares both identity texts with kSample but differs in
    // its other texts, so a replacement there is allowed and can be seen in the bytes.
    const CarRecord other = test::MakeRecord("OTHER", "other_id", "other_body", "Other", 9);
    const CarRecord installed = test::MakeRecord("OLD", "sample_id", "sample_body", "Old", 7);
    const Bytes image = test::MakeDataImage({other, installed});
    const uint32_t slot1 = CarSlotOffset(1);

    {
        DataBuf buf(image, false);
        std::iostream stream(&buf);
        EXPECT_EQ(InstallCarRecord(stream, slot1, kSample), InstallResult::Installed);
        Bytes expected = image;
        // Only the 3216 bytes of slot 1 may change; comparing the whole image also covers slot 0
        // and everything before it.
        std::copy(kSample.bytes.begin(), kSample.bytes.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(slot1));
        EXPECT_EQ(Contents(buf), expected);
        // Again: the identity texts still match.
        EXPECT_EQ(InstallCarRecord(stream, slot1, kSample), InstallResult::Installed);
    }
    CarRecord caseOnly = kSample;
    caseOnly.bytes[64] = 'S';
    CarRecord secondDiffers = kSample;
    secondDiffers.bytes[100] = '!';
    CarRecord longer = kSample;
    // The identity text has nine characters, so index 73 is its terminating zero. Overwriting it
    // makes the text run on, which a comparison of only the first nine characters would miss.
    longer.bytes[64 + 9] = 'x';
    struct Case {
        const char* reason;
        uint32_t offset;
        const CarRecord& record;
        InstallResult expected;
    };
    constexpr auto kOther = InstallResult::NotSameCar;
    constexpr auto kBeyond = InstallResult::SlotNotInData;
    // Moving the offset one byte past slot 1 leaves 3215 bytes, one too few for a record. The last
    // case passes on the 0xFFFFFFFF that CarSlotOffset gives for a slot that does not fit.
    const Case cases[] = {
        {"another car in the slot", CarSlotOffset(0), kSample, kOther},
        {"first identity text differs in case only", slot1, caseOnly, kOther},
        {"second identity text differs", slot1, secondDiffers, kOther},
        {"first identity text longer", slot1, longer, kOther},
        {"slot beyond the end of the data", CarSlotOffset(2), kSample, kBeyond},
        {"slot partly beyond the end", slot1 + 1, kSample, kBeyond},
        {"offset of a slot that does not fit", CarSlotOffset(0xFFFFFFFF), kSample, kBeyond},
    };
    for (const auto& c : cases) {
        DataBuf buf(image, false);
        std::iostream stream(&buf);
        EXPECT_EQ(InstallCarRecord(stream, c.offset, c.record), c.expected) << c.reason;
        // A refusal must leave the data exactly as it was, so nothing may be written before the
        // checks are done.
        EXPECT_EQ(Contents(buf), image) << c.reason;
    }
}

TEST(InstallCarRecord, AFailedWriteIsReported) {
    // The slot already holds the same car, so the identity check passes and the failing write is
    // reached.
    const Bytes image = test::MakeDataImage({kSample});
    DataBuf buf(image, true);
    std::iostream stream(&buf);
    EXPECT_EQ(InstallCarRecord(stream, CarSlotOffset(0), kSample), InstallResult::WriteFailed);
}

}  // namespace
}  // namespace carsetta

// list and extract: the car table of a game folder's data, read without changing the folder.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/car_table.h"
#include "tools/carsetta_cli/command_support.h"
#include "tools/carsetta_cli/commands.h"
#include "tools/cli_common/tsv_escape.h"
#include "tools/jdlz/car_config_pack.h"

using common::cli::EscapeTsvField;

namespace carsetta::cli {
namespace {

struct ListArgs {
    std::string gameDir;
    bool tsv = false;
};

// Pads each column to its widest field; the last one is not padded.
void PrintColumns(const std::vector<std::vector<std::string>>& rows) {
    // Widths are counted in bytes. The list grows as longer rows come, so rows may differ in
    // length.
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                // Two spaces separate the columns: in a column 6 wide, a field of 4 is followed by
                // 6 - 4 + 2 = 4 spaces.
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        // An empty last field, such as the journal mark of an unmarked slot, would otherwise leave
        // the padding before it at the end of the line.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        Say(line);
    }
}

// Prints one row for each slot that lies within the data. A journal that fails to load does not
// stop the listing, but it does turn the exit code into a failure at the end.
int List(const ListArgs& a) {
    std::string dataPath;
    if (!FindGameData(a.gameDir, dataPath)) {
        return kExitFailed;
    }
    DataImage image;
    if (!LoadData(dataPath, image)) {
        return kExitFailed;
    }
    UndoJournal journal;
    bool journalThere = false;
    // A journal that cannot be read only leaves the slots unmarked.
    const bool journalRead = LoadJournal(UndoJournalPath(dataPath), journal, journalThere);
    std::vector<std::vector<std::string>> rows;
    if (!a.tsv) {
        rows.push_back({"slot", "offset", "text 0", "text 64", "text 96", "text 192", "journal"});
    }
    const uint32_t slots = SlotsWithin(image.bytes.size());
    for (uint32_t slot = 0; slot < slots; ++slot) {
        // Dereferenced without a check because slot is below SlotsWithin for the same bytes.
        // Extract takes its slot from the user and has to test the result.
        const CarRecord record = *RecordOfSlot(image.bytes, slot);
        std::string mark;
        // The mark stays empty for a slot the journal does not know. Otherwise it tells whether
        // the record now equals the stock bytes kept there.
        if (const JournalEntry* e = journal.Find(slot)) {
            mark = record.bytes == e->stock.bytes ? "stock" : "changed";
        }
        // Escaped for both output forms, so a TAB or line break inside a text cannot split a row.
        std::vector<std::string> row = {std::to_string(slot),
                                        std::to_string(CarSlotOffset(slot)),
                                        EscapeTsvField(record.Text(kCarCodeText)),
                                        EscapeTsvField(record.Text(kCarIdentityText1)),
                                        EscapeTsvField(record.Text(kCarIdentityText2)),
                                        EscapeTsvField(record.Text(kCarNameText)),
                                        mark};
        // TSV lines can go out at once, while the columns have to wait until all rows are known,
        // since the widths depend on them.
        if (a.tsv) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                line += (i > 0 ? "\t" : "") + row[i];
            }
            Say(line);
        } else {
            rows.push_back(std::move(row));
        }
    }
    if (!a.tsv) {
        PrintColumns(rows);
    }
    // Comes after the printing, so without --tsv the heading still appears before the complaint.
    if (slots == 0) {
        Complain(dataPath + ": " + std::to_string(image.bytes.size()) +
                 " bytes, too short for the car table at " + std::to_string(CarTableOffset));
        return kExitFailed;
    }
    return journalRead ? kExitOk : kExitFailed;
}

struct ExtractArgs {
    std::string gameDir, out;
    uint32_t slot = 0;
    bool raw = false;
    bool dryRun = false;
};

// Writes one slot's record, either as its plain bytes or packed as a car file. Each check returns
// before Write is reached.
int Extract(const ExtractArgs& a) {
    std::string dataPath;
    if (!FindGameData(a.gameDir, dataPath)) {
        return kExitFailed;
    }
    // Checked before anything is read or written, so that OUT cannot overwrite the game data or
    // its undo journal.
    if (OutputLandsOnInput(a.out, {dataPath, UndoJournalPath(dataPath)})) {
        return kExitFailed;
    }
    DataImage image;
    if (!LoadData(dataPath, image)) {
        return kExitFailed;
    }
    const std::optional<CarRecord> record = RecordOfSlot(image.bytes, a.slot);
    if (!record) {
        // The count is widened to a signed type before 1 is taken off. With no slots at all the
        // message says "0 to -1", where unsigned arithmetic would wrap to 4294967295.
        return Failed("slot " + std::to_string(a.slot) + ": its record does not lie within " +
                      dataPath + " (slots 0 to " +
                      std::to_string(static_cast<int64_t>(SlotsWithin(image.bytes.size())) - 1) +
                      ")");
    }
    if (a.raw) {
        return Write(a.out, record->bytes, a.dryRun);
    }
    // The packed form takes the slot number as well as the record; the raw form holds the record's
    // bytes alone.
    return Write(a.out, PackCarConfig(*record, a.slot), a.dryRun);
}

}  // namespace

void SetUpList(CLI::App& c, int& exitCode) {
    // The options keep references to these fields and fill them when the command line is parsed,
    // after this function has returned. The arguments therefore live on the heap and are handed on
    // to OnRun.
    auto a = std::make_shared<ListArgs>();
    c.add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
    c.add_flag("--tsv", a->tsv,
               "TAB-separated, no heading; TAB, CR, LF and \\ in texts as \\t \\r \\n \\\\");
    OnRun(c, exitCode, a, &List, &ListArgs::gameDir);
}

void SetUpExtract(CLI::App& c, int& exitCode) {
    auto a = std::make_shared<ExtractArgs>();
    c.add_option("GAMEDIR", a->gameDir, "the game's folder")->required();
    // Bound to an unsigned number, so text that is not one is refused while parsing. Whether the
    // slot exists is known only once Extract has loaded the data.
    c.add_option("SLOT", a->slot, "the car table slot")->required();
    c.add_option("OUT", a->out, "the file to write, or - for standard output")->required();
    c.add_flag("--raw", a->raw, "the record's bytes, not a .u1car");
    c.add_flag("--dry-run", a->dryRun, "write nothing");
    OnRun(c, exitCode, a, &Extract, &ExtractArgs::gameDir);
}

}  // namespace carsetta::cli

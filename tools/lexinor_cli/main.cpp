// lexinor-cli: the editor's own operations for translators' scripts. It starts like the
// editor from its own folder (config.ini and lang.ini beside the executable), drives the same
// core through the headless seams, and reports with the same UI texts.
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "core/char_table.h"
#include "core/file_functions.h"
#include "core/language_file.h"
#include "editor/commands.h"
#include "editor/dispatcher.h"
#include "editor/editor.h"
#include "editor/ini_file.h"
#include "exchange/find.h"
#include "exchange/text_exchange.h"
#include "headless/recording_status_bar.h"
#include "headless/recording_window.h"
#include "headless/scripted_dialogs.h"
#include "headless/table_entry_list.h"

namespace lexinor {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: lexinor-cli [--table NAME] COMMAND ARGUMENTS\n"
    "\n"
    "  info FILE          header fields, positions, entry count, Labels.bin, character table\n"
    "  export FILE OUT    all texts to a text file (OUT of - writes to standard output)\n"
    "  import FILE IN     texts from a text file, then save with a .bak (IN of - reads\n"
    "                     standard input)\n"
    "  set FILE ID TEXT   the text of the entry with that ID, then save with a .bak\n"
    "  find FILE QUERY    the Find result for QUERY\n"
    "  verify FILE        whether every text passes through a text file unchanged\n"
    "\n"
    "  --table NAME       the character table to use in place of the Table setting; a\n"
    "                     relative name is looked for beside lexinor-cli\n"
    "  --help             this text\n"
    "\n"
    "Exit codes: 0 success, 1 the operation failed, 2 bad usage.\n";

struct Options {
    bool help = false;
    bool tableGiven = false;
    std::string table;
    std::vector<std::string> arguments;  // the command and its arguments
};

// False for bad usage; the message is in error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            options.arguments.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--table") {
            if (i + 1 >= argc) {
                error = "--table needs a NAME";
                return false;
            }
            options.tableGiven = true;
            options.table = argv[++i];
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

bool WriteOut(std::FILE* stream, std::span<const uint8_t> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

bool WriteOut(std::FILE* stream, const std::string& text) {
    return WriteOut(stream, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size()));
}

void Say(const std::string& text) {
    static_cast<void>(WriteOut(stdout, text + "\n"));
}
void Complain(const std::string& text) {
    static_cast<void>(WriteOut(stderr, "lexinor-cli: " + text + "\n"));
}

bool ReadAll(std::FILE* stream, std::vector<uint8_t>& bytes) {
    uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return std::ferror(stream) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string CharsOf(const std::string& text) {
    const bool tab = text.find('\t') != std::string::npos;
    const bool cr = text.find('\r') != std::string::npos;
    return tab && cr ? "a TAB and a CR" : tab ? "a TAB" : cr ? "a CR" : "";
}

// The editor behind headless seams, started as the editor starts.
class Session {
public:
    Session()
        : editor_(EditorSeams{list_, status_, window_, dialogs_, messages_, settings_, uiText_}),
          dispatcher_(editor_) {
        settings_.SetFile("config.ini");
        settings_.SetSection("config");
        uiText_.SetFile("lang.ini");
        uiText_.SetSection(settings_.ReadString("Lang", "ENG"));
        editor_.CreateControls();
    }

    // The --table override: the table is a given, so a table that cannot be read is an error
    // here rather than the editor's quiet absence of a table.
    bool UseTable(const std::string& name) {
        const std::string path =
            std::filesystem::path(name).is_absolute() ? name : GetExeDirectory() + name;
        editor_.tableName = name;
        editor_.tableLoaded = false;
        editor_.charTable = CharTable{};
        if (!ReadCharTableFile(path, editor_.charTable)) {
            Complain("cannot read the character table " + path);
            return false;
        }
        editor_.tableLoaded = true;
        return true;
    }

    // File > Open with the path as the dialog's answer.
    bool Open(const std::string& path) {
        dialogs_.QueueAnswer(path);
        static_cast<void>(dispatcher_.OnCommand(kCommandOpen));
        return editor_.documentOpen || Fail();
    }

    // Reports the status text of a failed operation; always false.
    bool Fail() {
        Complain(status_.Part(0));
        return false;
    }
    void ReportStatus() { Say(status_.Part(0)); }

    int Info(const std::string& path) {
        if (!Open(path)) {
            return kExitFailed;
        }
        const LanguageFileHeader& h = editor_.header;
        char chunkId[16];
        std::snprintf(chunkId, sizeof chunkId, "0x%X", static_cast<unsigned>(h.chunkId));
        Say(std::string("chunkId: ") + chunkId);
        Say("chunkSize: " + std::to_string(h.chunkSize));
        Say("version: " + std::to_string(h.version));
        Say("entryCount: " + std::to_string(h.entryCount));
        Say("tableOffset: " + std::to_string(h.tableOffset));
        Say("tablePos: " + std::to_string(editor_.tablePos));
        Say("poolPos: " + std::to_string(editor_.poolPos));
        Say("fileSize: " + std::to_string(editor_.fileSize));
        Say(std::string("Labels.bin: ") +
            (FileExists(FolderOf(path) + "Labels.bin") ? "yes" : "no"));
        Say("character table: " + (editor_.tableLoaded
                                       ? editor_.tableName + " (" +
                                             std::to_string(editor_.charTable.pairCount) + " pairs)"
                                       : std::string("none")));
        return kExitOk;
    }

    int Export(const std::string& path, const std::string& out) {
        if (!Open(path)) {
            return kExitFailed;
        }
        WarnAboutSeparators();
        if (out != "-") {
            if (ExportTextsTo(editor_, out) != 0) {
                Fail();
                return kExitFailed;
            }
            ReportStatus();
            return kExitOk;
        }
        if (list_.GetRowCount() == 0) {
            Complain(editor_.GetUiText("Error_SaveFailed"));
            return kExitFailed;
        }
        if (!WriteOut(stdout, BuildListText(list_))) {
            Complain("cannot write to standard output");
            return kExitFailed;
        }
        return kExitOk;
    }

    int Import(const std::string& path, const std::string& in) {
        if (!Open(path)) {
            return kExitFailed;
        }
        if (in == "-") {
            std::vector<uint8_t> bytes;
            if (!ReadAll(stdin, bytes)) {
                Complain(editor_.GetUiText("Error_LoadingTextFailed"));
                return kExitFailed;
            }
            ImportTextsFromBytes(editor_, bytes);
        } else if (!ImportTextsFrom(editor_, in)) {
            // Nothing is saved: the list is empty now.
            Fail();
            return kExitFailed;
        }
        const auto entries = static_cast<long long>(editor_.header.entryCount);
        if (list_.GetRowCount() != entries) {
            Complain("warning: " + std::to_string(list_.GetRowCount()) + " rows read for " +
                     std::to_string(entries) + " entries; entries without a row get the empty " +
                     "text and rows beyond the last entry are not saved");
        }
        return Save();
    }

    int Set(const std::string& path, const std::string& id, const std::string& text) {
        if (!Open(path)) {
            return kExitFailed;
        }
        int row = -1;
        for (int r = 0; r < list_.GetRowCount() && row < 0; ++r) {
            if (list_.GetCellText(kColumnId, r) == id) {
                row = r;
            }
        }
        if (row < 0) {
            Complain("no entry with ID " + id);
            return kExitFailed;
        }
        list_.SetSelectionMark(row);
        dispatcher_.OnItemActivate();
        window_.TypeEditText(text);
        static_cast<void>(dispatcher_.OnCommand(kCommandApply));
        return Save();
    }

    int Find(const std::string& path, const std::string& query) {
        if (!Open(path)) {
            return kExitFailed;
        }
        const std::string result =
            FindButtonResult(list_, editor_.GetUiText("RecordsFound"), query);
        if (!WriteOut(stdout, result)) {
            Complain("cannot write to standard output");
            return kExitFailed;
        }
        return kExitOk;
    }

    int Verify(const std::string& path) {
        if (!Open(path)) {
            return kExitFailed;
        }
        TableEntryList plain = list_;
        TableEntryList readBack;
        ReadListFromBytes(readBack, BuildListText(list_));

        std::vector<std::string> plainTexts;
        std::vector<std::string> readTexts;
        std::vector<uint8_t> plainImage;
        std::vector<uint8_t> readImage;
        if (!SaveImage(plain, plainTexts, plainImage) ||
            !SaveImage(readBack, readTexts, readImage)) {
            return kExitFailed;
        }
        if (plainImage == readImage) {
            Say("verify: all " + std::to_string(plainTexts.size()) +
                " entries pass through a text file unchanged");
            return kExitOk;
        }
        for (std::size_t i = 0; i < plainTexts.size(); ++i) {
            if (plainTexts[i] == readTexts[i]) {
                continue;
            }
            const int row = static_cast<int>(i);
            std::string why = "its text reads back changed";
            if (!CharsOf(plain.GetCellText(kColumnValue, row)).empty()) {
                why = "its text holds " + CharsOf(plain.GetCellText(kColumnValue, row)) +
                      ", which the text file reads as a separator";
            } else if (!CharsOf(plain.GetCellText(kColumnLabel, row)).empty()) {
                why = "its label holds " + CharsOf(plain.GetCellText(kColumnLabel, row)) +
                      ", which shifts the text on its line";
            } else if (i >= static_cast<std::size_t>(readBack.GetRowCount())) {
                why = "its line is not read back";
            }
            Complain("entry " + plain.GetCellText(kColumnId, row) + " differs: " + why);
            return kExitFailed;
        }
        Complain("the images differ although every text reads back the same");
        return kExitFailed;
    }

private:
    // The file a save would write for the rows of list, without writing it.
    bool SaveImage(TableEntryList& list, std::vector<std::string>& texts,
                   std::vector<uint8_t>& image) {
        list.SortByColumn(kColumnId, true, true);
        for (uint32_t i = 0; i < editor_.header.entryCount; ++i) {
            texts.push_back(list.GetCellText(kColumnValue, static_cast<int>(i)));
        }
        std::vector<uint8_t> fileBytes = editor_.fileBytes;
        const BuildResult built =
            BuildLanguageImage(fileBytes, texts, image,
                               editor_.tableLoaded ? &editor_.charTable.shownToFile : nullptr);
        if (built == BuildResult::Built) {
            return true;
        }
        Complain(editor_.GetUiText(built == BuildResult::NoEntries ? "Error_ProcFailedSize"
                                                                   : "Error_ProcFailedOffset"));
        return false;
    }

    int Save() {
        if (!editor_.SaveFile()) {
            Fail();
            return kExitFailed;
        }
        ReportStatus();
        return kExitOk;
    }

    // Texts with a TAB or CR cannot pass through the text file unchanged.
    void WarnAboutSeparators() {
        for (int r = 0; r < list_.GetRowCount(); ++r) {
            for (const int column : {kColumnLabel, kColumnValue}) {
                const std::string chars = CharsOf(list_.GetCellText(column, r));
                if (!chars.empty()) {
                    Complain("warning: ID " + list_.GetCellText(kColumnId, r) + ": the " +
                             (column == kColumnValue ? "text" : "label") + " holds " + chars +
                             " and will not read back unchanged");
                }
            }
        }
    }

    TableEntryList list_;
    RecordingStatusBar status_;
    RecordingWindow window_;
    ScriptedFileDialogs dialogs_;
    ScriptedMessages messages_;
    IniFile settings_;
    IniFile uiText_;
    Editor editor_;
    Dispatcher dispatcher_;
};

struct CommandShape {
    const char* name;
    std::size_t arguments;
};

constexpr CommandShape kCommands[] = {{"info", 1}, {"export", 2}, {"import", 2},
                                      {"set", 3},  {"find", 2},   {"verify", 1}};

int Run(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        Complain(error);
        static_cast<void>(WriteOut(stderr, kUsage));
        return kExitUsage;
    }
    if (options.help) {
        static_cast<void>(WriteOut(stdout, kUsage));
        return kExitOk;
    }
    const std::vector<std::string>& args = options.arguments;
    const CommandShape* command = nullptr;
    for (const CommandShape& shape : kCommands) {
        if (!args.empty() && args[0] == shape.name) {
            command = &shape;
        }
    }
    if (command == nullptr || args.size() != command->arguments + 1) {
        Complain(args.empty()         ? std::string("no command given")
                 : command == nullptr ? "unknown command " + args[0]
                                      : "wrong number of arguments for " + args[0]);
        static_cast<void>(WriteOut(stderr, kUsage));
        return kExitUsage;
    }

    Session session;
    if (options.tableGiven && !session.UseTable(options.table)) {
        return kExitFailed;
    }
    const std::string& name = args[0];
    if (name == "info") {
        return session.Info(args[1]);
    }
    if (name == "export") {
        return session.Export(args[1], args[2]);
    }
    if (name == "import") {
        return session.Import(args[1], args[2]);
    }
    if (name == "set") {
        return session.Set(args[1], args[2], args[3]);
    }
    if (name == "find") {
        return session.Find(args[1], args[2]);
    }
    return session.Verify(args[1]);
}

}  // namespace
}  // namespace lexinor

int main(int argc, char** argv) {
    // Letter case follows the user's locale, as in the editor.
    std::setlocale(LC_ALL, "");
#ifdef _WIN32
    // Texts pass byte for byte: no CR LF translation on the standard streams.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        return lexinor::Run(argc, argv);
    } catch (const std::exception& e) {
        lexinor::Complain(std::string("failed: ") + e.what());
    } catch (...) {
        lexinor::Complain("failed");
    }
    return 1;
}

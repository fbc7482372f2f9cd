#pragma once
// export --format po|pot and import --format po: the texts as gettext PO files.
#include <memory>
#include <string>

#include "tools/lexinor_cli/cli.h"
#include "tools/lexinor_cli/session.h"

namespace lexinor::cli {

struct PoOptions {
    std::string format = "text";  // text, po or pot
    std::string source;           // export: ORIGINAL, whose texts become the msgids
    std::string language;         // export: the header's Language
    bool fuzzy = false;           // import: fuzzy messages too
    bool keepIdentical = false;   // export: a text equal to its source stays in its msgstr
    // Shared with the text exchange's own options where it has them.
    CLI::Option* exportCodePage = nullptr;
    CLI::Option* importCodePage = nullptr;
    CLI::Option* partial = nullptr;
    CLI::Option* dryRun = nullptr;  // import
    CLI::Option* exportDryRun = nullptr;
    // The flags' own storage where the text exchange has none.
    bool partialGiven = false;
    bool dryRunGiven = false;
    bool exportDryRunGiven = false;
    [[nodiscard]] bool Chosen() const { return format != "text"; }
};

// Adds the PO options to the export and import commands; their callbacks hand over to
// ExportPo and ImportPo when Chosen().
[[nodiscard]] std::shared_ptr<PoOptions> AddPoOptions(CLI::App& exportCommand,
                                                      CLI::App& importCommand);

[[nodiscard]] int ExportPo(Session& session, const GlobalOptions& global, const std::string& file,
                           const std::string& out, const PoOptions& options);
[[nodiscard]] int ImportPo(Session& session, const std::string& file, const std::string& in,
                           const PoOptions& options);

}  // namespace lexinor::cli

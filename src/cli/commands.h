#pragma once
// The commands of tavrolin-cli, each a plain function of its parsed arguments that prints
// to `out` and reports failure by throwing CliError.

#include <ostream>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli_error.h"
#include "playerfile/player_record.h"

namespace tav::cli {

// What a command did besides printing.
struct Outcome {
  bool wrote = false;    // it changed the league: a report lost afterwards is told apart from a failed change
  int status = kExitOk;  // the exit status when all went well (diff: 1 when the leagues differ)
};

Outcome runInfo(const ParsedArgs& args, std::ostream& out);
Outcome runShow(const ParsedArgs& args, std::ostream& out);
Outcome runRank(const ParsedArgs& args, std::ostream& out);
Outcome runStats(const ParsedArgs& args, std::ostream& out);
Outcome runAdjust(const ParsedArgs& args, std::ostream& out);
Outcome runSet(const ParsedArgs& args, std::ostream& out);
Outcome runExport(const ParsedArgs& args, std::ostream& out);
Outcome runImport(const ParsedArgs& args, std::ostream& out);
Outcome runDiff(const ParsedArgs& args, std::ostream& out);
Outcome runHistory(const ParsedArgs& args, std::ostream& out);
Outcome runUndo(const ParsedArgs& args, std::ostream& out);

// The export's columns and one record's cells in them; import reads the same columns back.
std::vector<std::string> exportHeader();
std::vector<std::string> exportCells(const PlayerRecord& record, std::size_t index);
inline constexpr std::size_t kExportFixedColumns = 8;  // record .. position_name, then the ratings

}  // namespace tav::cli

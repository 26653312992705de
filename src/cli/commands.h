#pragma once
// The commands of tavrolin-cli, each a plain function of its parsed arguments that
// prints to `out` and reports failure by throwing CliError. Each returns whether it wrote
// to the league, so that a report lost after a change is told apart from a failed change.

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli/args.h"
#include "playerfile/player_record.h"

namespace tav::cli {

bool runInfo(const ParsedArgs& args, std::ostream& out);
bool runExport(const ParsedArgs& args, std::ostream& out);
bool runImport(const ParsedArgs& args, std::ostream& out);
bool runDiff(const ParsedArgs& args, std::ostream& out);
bool runSet(const ParsedArgs& args, std::ostream& out);
bool runAdjust(const ParsedArgs& args, std::ostream& out);
bool runRank(const ParsedArgs& args, std::ostream& out);
bool runHistory(const ParsedArgs& args, std::ostream& out);
bool runUndo(const ParsedArgs& args, std::ostream& out);

// --positions, --format and the 34 amount options of adjust.
std::set<std::string, std::less<>> adjustValueOptions();

// The export's columns and one record's cells in them; import reads the same columns back.
std::vector<std::string> exportHeader();
std::vector<std::string> exportCells(const PlayerRecord& record, std::size_t index);
inline constexpr std::size_t kExportFixedColumns = 8;  // record .. position_name, then the ratings

}  // namespace tav::cli

#pragma once
// The commands of tavrolin-cli. Each is an entry of the command table, written beside its
// code (cmd_*.cpp): its help, operands and options, and the function that runs it, which
// prints to `out` and reports failure by throwing CliError. cli.cpp lists the entries in the
// order that help shows them. src/cli/README.md says how to add one.

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli_error.h"
#include "playerfile/player_facts.h"
#include "playerfile/player_record.h"

namespace tav::cli {

class JsonWriter;

// What a command did besides printing.
struct Outcome {
  bool wrote = false;      // it changed the league: a report lost afterwards is told apart from a failed change
  int status = kExitOk;    // the exit status when all went well (diff: 1 when the leagues differ)
  std::string message{};  // a line for standard error beside that status (show: no player matches)
};

struct Command {
  CommandSpec spec;
  std::function<Outcome(const ParsedArgs&, std::ostream&)> run;
  int troubleStatus = kExitFile;  // the status of a failure that is not bad usage
};

const Command& infoCommand();
const Command& showCommand();
const Command& rankCommand();
const Command& statsCommand();
const Command& adjustCommand();
const Command& setCommand();
const Command& exportCommand();
const Command& importCommand();
const Command& diffCommand();
const Command& historyCommand();
const Command& undoCommand();
const Command& redoCommand();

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
Outcome runRedo(const ParsedArgs& args, std::ostream& out);

// ---- what the entries share -------------------------------------------------------------

// Paragraphs of the notes under a command's options.
inline constexpr const char* kPositionNote =
    "P is a position: its name (QUARTERBACK), its check-box label (QB) or its code 0..16, in any case.\n";
inline constexpr const char* kRatingNote =
    "R is a rating of the position: its name in the Rating list (SPEED, BLOCK_P, READ COVERAGE),\n"
    "the amount option that feeds it (speed, pass-block, read-coverage), SLOT0..SLOT19 or the slot\n"
    "number 0..19; in any case, with blanks, \"_\" and \"-\" alike.\n";
inline constexpr const char* kNamingNote =
    "Output names a rating as the Rating list does for the player's position (SPEED, READ COVERAGE);\n"
    "a slot 16..19 that the position does not use, and a column that stands for players of several\n"
    "positions, is SLOT16..SLOT19. This holds for every table, CSV header and JSON key.\n";
inline constexpr const char* kHistoryNote =
    "Each change is recorded in the league's history ($XDG_STATE_HOME/tavrolin) before it is written;\n"
    "when the history cannot be kept nothing is written, unless --no-history is given.\n";
inline constexpr const char* kReadingExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written; 2 bad usage or input.\n";
std::string notes(std::initializer_list<const char*> paragraphs);

inline const OperandSpec kLeagueOperand{"FILE", "the league player file", ValueKind::League};

OptionSpec formatOption(std::vector<std::string> formats);  // the first when none is given
OptionSpec outputOption();
// --category team|free, and all (every player of the position) where `all` is taken.
OptionSpec categoryOption(bool all);
// kOnTeam or kFreeAgent; none for all.
std::optional<int> categoryChoice(const ParsedArgs& args);

// What a command that writes a league has of the options and notes they share.
struct Writing {
  bool dryRun = true;                   // --dry-run
  bool noHistory = true;                // --no-history: the change goes through recordChange()
  const char* exitStatus = nullptr;     // the exit statuses, when they are not those of every writing command
};
// The command's own options, then --dry-run, --yes, --no-history, --format table|json, --output.
std::vector<OptionSpec> writingOptions(std::vector<OptionSpec> own, const Writing& writing = {});
// The command's own paragraphs, then the File/Open rules, the history and the exit statuses.
std::string writingNotes(std::initializer_list<const char*> own, const Writing& writing = {});

// A player as every command gives him in JSON: the members of his object ("record", "number",
// "name1", "name2", "name", "position", "position_code", "status", "category", "rankable",
// "ratings"), so that rank can add its own beside them.
void writePlayerFields(JsonWriter& json, const PlayerFacts& player);

// The export's columns and one record's cells in them; import reads the same columns back.
std::vector<std::string> exportHeader();
std::vector<std::string> exportCells(const PlayerRecord& record, std::size_t index);
inline constexpr std::size_t kExportFixedColumns = 8;  // record .. position_name, then the ratings

}  // namespace tav::cli

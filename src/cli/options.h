#pragma once
// The names of tavrolin-cli's options, each declared once: the command table builds the
// parser, the help and the completion's words from them, and the commands ask for values by
// them, so that a name changed here changes everywhere and a misspelt one does not compile.
// An option that a command asks for but does not list in its table is an internal error,
// which the tests that run the command catch.

#include <string_view>

namespace tav::cli {

// What an operand or an option's value is: for help, and for completing it in a shell.
enum class ValueKind {
  None,          // a flag: no value
  Text,
  Number,
  Choice,        // one of the choices that the command's table lists
  Position,
  PositionList,  // positions separated by commas, or all
  Rating,
  League,        // a league player file
  Csv,           // a CSV file, or - for standard input
  File,          // any file, or - for standard output
};

struct Flag {
  std::string_view name;  // without "--"
};

struct Valued {
  std::string_view name;         // without "--"
  std::string_view placeholder;  // what help calls the value; a choice shows its choices instead
  ValueKind kind;
};

inline constexpr Flag kDryRun{"dry-run"};
inline constexpr Flag kYes{"yes"};
inline constexpr Flag kNoHistory{"no-history"};
inline constexpr Flag kByPosition{"by-position"};

inline constexpr Valued kFormat{"format", "", ValueKind::Choice};
inline constexpr Valued kCategory{"category", "", ValueKind::Choice};
inline constexpr Valued kOutput{"output", "OUT", ValueKind::File};
inline constexpr Valued kName{"name", "TEXT", ValueKind::Text};
inline constexpr Valued kRecord{"record", "I", ValueKind::Number};
inline constexpr Valued kValue{"value", "N", ValueKind::Number};
inline constexpr Valued kChange{"change", "ID", ValueKind::Number};
inline constexpr Valued kPosition{"position", "P", ValueKind::Position};
inline constexpr Valued kPositions{"positions", "LIST", ValueKind::PositionList};
inline constexpr Valued kRating{"rating", "R", ValueKind::Rating};
// The amounts of adjust are named by the form's fields (adjust/core/adjustment.h).

}  // namespace tav::cli

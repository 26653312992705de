#pragma once
// How a command fails: one line for standard error and the exit status scripts test.

#include <stdexcept>
#include <string>

namespace tav::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFile = 1;   // a file cannot be opened, read or written
inline constexpr int kExitUsage = 2;  // bad usage or bad input
inline constexpr int kExitConflict = 3;  // an undo refused: a rating it would change back was changed since
inline constexpr int kExitReportLost = 4;  // the league was changed, but the report of it could not be written
inline constexpr const char* kReportLostText = "the change was written but its report could not be";

class CliError : public std::runtime_error {
 public:
  CliError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// A line for standard error beside the command's report, told at once (an empty one is not):
// what a user must hear of a change that succeeded, such as older changes dropped from the
// history to take it.
void tell(const std::string& line);

[[noreturn]] inline void usageError(const std::string& message) { throw CliError(kExitUsage, message); }
[[noreturn]] inline void fileError(const std::string& message) { throw CliError(kExitFile, message); }

}  // namespace tav::cli

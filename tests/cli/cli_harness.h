#pragma once
// Runs tavrolin-cli's commands in the test process, or the real executable where main and
// the process around it matter, and reads the JSON it prints.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tav::test {

struct CliResult {
  int status = -1;  // -1 when the program did not exit but was killed
  std::string out;
  std::string err;
  int signal = 0;  // the signal that killed it
};

// The commands as main runs them, with standard output and error caught in strings.
CliResult runCli(const std::vector<std::string>& args);

// How the child process runs.
struct ProgramSetup {
  // Where its standard output goes: caught, /dev/full, or a pipe whose reader has gone.
  enum class Output { Caught, DevFull, ClosedPipe };
  Output output = Output::Caught;
  std::uint64_t addressSpace = 0;  // a limit on its memory (RLIMIT_AS) in bytes; 0: none
  std::optional<std::string> input{};  // written into a pipe that is its standard input
};
// The built tavrolin-cli as a child process. One that hangs is killed after 10 seconds.
CliResult runCliProgram(const std::vector<std::string>& args, const ProgramSetup& setup = {});
// The built tavrolin-cli started as a child process with its output thrown away, for a test
// that kills it midway; the caller waits for it.
pid_t startCliProgram(const std::vector<std::string>& args);

// Ordered, so that tests can check the order in which keys were written.
using Json = nlohmann::ordered_json;

// Throws on text that is not one JSON value, and on what the CLI never writes but a plain
// parse would let through: a key twice in one object (the last would win) and fractions,
// which only stats writes (its mean).
Json parseJson(const std::string& text, bool fractions = false);
std::vector<std::string> keys(const Json& object);

std::filesystem::file_time_type mtime(const std::filesystem::path& p);

}  // namespace tav::test

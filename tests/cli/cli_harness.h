#pragma once
// Runs tavrolin-cli's commands in the test process, or the real executable where main and
// the process around it matter, and reads the JSON it prints.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tav::test {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// The commands as main runs them, with standard output and error caught in strings.
CliResult runCli(const std::vector<std::string>& args);
// The built tavrolin-cli as a child process.
CliResult runCliProgram(const std::vector<std::string>& args);

// Ordered, so that tests can check the order in which keys were written.
using Json = nlohmann::ordered_json;

// Throws on text that is not one JSON value, and on what the CLI never writes but a plain
// parse would let through: a key twice in one object (the last would win) and fractions.
Json parseJson(const std::string& text);
std::vector<std::string> keys(const Json& object);

std::filesystem::file_time_type mtime(const std::filesystem::path& p);

}  // namespace tav::test

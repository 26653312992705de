#pragma once
// Runs the real tavrolin-cli as a child process and reads back what it printed, and a
// small JSON reader so that tests look at values rather than at the layout of the text.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tav::test {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

CliResult runCli(const std::vector<std::string>& args);

struct Json {
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json>;
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, Array, Object> v;

  const Json& operator[](const std::string& key) const;
  const Json& operator[](std::size_t i) const;
  std::int64_t num() const { return std::get<std::int64_t>(v); }
  const std::string& str() const { return std::get<std::string>(v); }
  const Array& arr() const { return std::get<Array>(v); }
  const Object& obj() const { return std::get<Object>(v); }
  std::vector<std::string> keys() const;  // in the order the text gave them
  std::vector<std::string> order;
};

// Throws std::runtime_error on text that is not one JSON value.
Json parseJson(const std::string& text);

std::filesystem::file_time_type mtime(const std::filesystem::path& p);

}  // namespace tav::test

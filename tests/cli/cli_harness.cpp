#include "cli_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fixtures.h"

namespace tav::test {

CliResult runCli(const std::vector<std::string>& args) {
  fixtures::TempDir dir;
  const auto outPath = dir / "stdout";
  const auto errPath = dir / "stderr";
  std::vector<char*> argv;
  std::string program = TAVROLIN_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outPath), slurp(errPath)};
}

std::filesystem::file_time_type mtime(const std::filesystem::path& p) { return std::filesystem::last_write_time(p); }

const Json& Json::operator[](const std::string& key) const {
  auto it = obj().find(key);
  if (it == obj().end()) throw std::runtime_error("no key " + key);
  return it->second;
}

const Json& Json::operator[](std::size_t i) const { return arr().at(i); }

std::vector<std::string> Json::keys() const { return order; }

namespace {

struct Reader {
  const std::string& t;
  std::size_t i = 0;

  [[noreturn]] void fail(const std::string& what) { throw std::runtime_error("JSON at " + std::to_string(i) + ": " + what); }
  void ws() {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  }
  void expect(char c) {
    ws();
    if (i >= t.size() || t[i] != c) fail(std::string("expected ") + c);
    ++i;
  }
  std::string string() {
    expect('"');
    std::string s;
    while (true) {
      if (i >= t.size()) fail("unterminated string");
      char c = t[i++];
      if (c == '"') return s;
      if (static_cast<unsigned char>(c) < 0x20) fail("raw control character in a string");
      if (c != '\\') {
        s += c;
        continue;
      }
      char e = t.at(i++);
      switch (e) {
        case '"': case '\\': case '/': s += e; break;
        case 'n': s += '\n'; break;
        case 't': s += '\t'; break;
        case 'r': s += '\r'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'u': {
          unsigned code = static_cast<unsigned>(std::stoul(t.substr(i, 4), nullptr, 16));
          i += 4;
          if (code >= 0x80) fail("test reader handles only \\u escapes below 0x80");
          s += static_cast<char>(code);
          break;
        }
        default: fail("bad escape");
      }
    }
  }
  Json value() {
    ws();
    if (i >= t.size()) fail("value expected");
    Json j;
    if (t[i] == '{') {
      ++i;
      Json::Object o;
      ws();
      if (t.at(i) == '}') {
        ++i;
      } else {
        while (true) {
          std::string k = string();
          expect(':');
          if (o.count(k)) fail("duplicate key " + k);
          j.order.push_back(k);
          o[k] = value();
          ws();
          if (t.at(i) == ',') { ++i; continue; }
          expect('}');
          break;
        }
      }
      j.v = std::move(o);
    } else if (t[i] == '[') {
      ++i;
      Json::Array a;
      ws();
      if (t.at(i) == ']') {
        ++i;
      } else {
        while (true) {
          a.push_back(value());
          ws();
          if (t.at(i) == ',') { ++i; continue; }
          expect(']');
          break;
        }
      }
      j.v = std::move(a);
    } else if (t[i] == '"') {
      j.v = string();
    } else if (t[i] == '-' || std::isdigit(static_cast<unsigned char>(t[i]))) {
      std::size_t used = 0;
      j.v = static_cast<std::int64_t>(std::stoll(t.substr(i), &used));
      i += used;
    } else if (t.compare(i, 4, "null") == 0) {
      i += 4;
    } else if (t.compare(i, 4, "true") == 0) {
      j.v = true;
      i += 4;
    } else if (t.compare(i, 5, "false") == 0) {
      j.v = false;
      i += 5;
    } else {
      fail("unexpected character");
    }
    return j;
  }
};

}  // namespace

Json parseJson(const std::string& text) {
  Reader r{text};
  Json j = r.value();
  r.ws();
  if (r.i != text.size()) r.fail("text after the value");
  return j;
}

}  // namespace tav::test

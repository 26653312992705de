/*
 * Runs the CLI in three ways: in the test process through cli::run with its streams caught in
 * strings, as a forked child of the built executable, or as a child that nobody waits for, for
 * tests that kill it. For runCliProgram, ProgramSetup decides where the child's standard output
 * goes, whether a pipe feeds its standard input, and whether its address space is limited. The
 * exit status or killing signal is decoded with the wait macros. parseJson adds strictness to
 * nlohmann's parser through its callback, and the other helpers read keys in order and a file's
 * modification time.
 */
#include "cli_harness.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "cli/cli.h"
#include "fixtures.h"

namespace tav::test {

CliResult runCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  // cli::run is handed the string streams, so nothing passes through the process's real
  // descriptors, and signal stays 0.
  const int status = cli::run(args, out, err);
  return {status, out.str(), err.str()};
}

pid_t startCliProgram(const std::vector<std::string>& args) {
  std::string program = TAVROLIN_CLI_PATH;
  // execv takes non-const char*, so argv points into these mutable copies, which must live until
  // the exec.
  std::vector<std::string> copies = args;
  std::vector<char*> argv{program.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // If /dev/null cannot be opened, null is -1 and both dup2 calls fail, leaving the inherited
    // descriptors in place.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // The child is not reaped here; the caller must waitpid it.
  return pid;
}

CliResult runCliProgram(const std::vector<std::string>& args, const ProgramSetup& setup) {
  // The stdout and stderr files live in this directory until the function returns, after slurp has
  // read them.
  fixtures::TempDir dir;
  const auto outPath = dir / "stdout";
  const auto errPath = dir / "stderr";
  std::vector<char*> argv;
  std::string program = TAVROLIN_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  int inputEnds[2] = {-1, -1};
  // The input pipe is made only when input is given; otherwise both ends stay -1.
  if (setup.input && ::pipe(inputEnds) != 0) throw std::runtime_error("pipe failed");
  int pipeEnds[2] = {-1, -1};
  // The read end is closed before the fork, so no process holds a reader and the child's first
  // write to standard output gets SIGPIPE.
  if (setup.output == ProgramSetup::Output::ClosedPipe) {
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    ::close(pipeEnds[0]);  // nobody will read
  }
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = -1;
    switch (setup.output) {
      case ProgramSetup::Output::Caught: out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); break;
      case ProgramSetup::Output::DevFull: out = ::open("/dev/full", O_WRONLY); break;
      case ProgramSetup::Output::ClosedPipe: out = pipeEnds[1]; break;
    }
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Any failed open exits with 127, the same status as a failed exec.
    if (out < 0 || err < 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Both original ends are closed in the child so that the parent's close of the write end is
    // the child's end of input.
    if (setup.input) {
      ::dup2(inputEnds[0], 0);
      ::close(inputEnds[0]);
      ::close(inputEnds[1]);
    }
    // As a shell starts it, whatever the test runner ignores.
    ::signal(SIGPIPE, SIG_DFL);
    // Zero means no limit; otherwise soft and hard limits are both set to the same byte count.
    if (setup.addressSpace) {
      const rlimit limit{setup.addressSpace, setup.addressSpace};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    ::alarm(10);  // kept across exec: a program that hangs ends instead of the tests
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
  if (setup.input) {
    ::close(inputEnds[0]);
    // A program that stops reading early must not end the tests with SIGPIPE.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    // The loop retries short writes; a failed write, such as EPIPE from a child that stopped
    // reading, drops the rest of the input.
    for (std::size_t at = 0; at < setup.input->size();) {
      const ssize_t n = ::write(inputEnds[1], setup.input->data() + at, setup.input->size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(inputEnds[1]);
    ::signal(SIGPIPE, previous);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // With DevFull or ClosedPipe no stdout file is ever made, so the stream fails to open and out
  // comes back empty.
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // status is -1 unless the child exited, and signal is 0 unless it was killed.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outPath), slurp(errPath),
          WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

Json parseJson(const std::string& text, bool fractions) {
  // One set per object currently open: {"a":1,"b":{"a":2}} passes because the inner "a" goes into
  // a fresh set, while {"a":1,"a":2} throws on the second key.
  std::vector<std::set<std::string>> open;  // the keys seen in each object being read
  return Json::parse(text, [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open.emplace_back(); break;
      case Json::parse_event_t::object_end: open.pop_back(); break;
      case Json::parse_event_t::key:
        if (!open.back().insert(parsed.get<std::string>()).second)
          throw std::runtime_error("duplicate key " + parsed.dump());
        break;
      case Json::parse_event_t::value:
        // Any number written with a fraction or exponent, such as 2.0 or 1e2, counts as a float
        // here and is refused unless fractions is set.
        if (parsed.is_number_float() && !fractions) throw std::runtime_error("fraction " + parsed.dump());
        break;
      default: break;
    }
    // Returning true keeps every value in the result.
    return true;
  });
}

std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> names;
  // The keys come back in the order they were written, because Json is ordered_json.
  for (const auto& item : object.items()) names.push_back(item.key());
  return names;
}

std::filesystem::file_time_type mtime(const std::filesystem::path& p) { return std::filesystem::last_write_time(p); }

}  // namespace tav::test

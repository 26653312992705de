#include "playerfile/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "playerfile/system_calls.h"

namespace tav {

std::string FileProblem::describe(std::string_view expected) const {
  const std::string why = std::strerror(error);
  switch (kind) {
    case None: return {};
    case Missing: return "no such file";
    case Directory: return "is a directory, not " + std::string(expected);
    case NotRegular: return "is not a regular file";
    case TooLarge: {
      const std::string size = limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                        : std::to_string(limit) + " bytes";
      return "is larger than " + size + ", the most " + std::string(expected) + " may hold";
    }
    case CannotOpen: return "cannot open: " + why;
    case CannotExamine: return "cannot examine: " + why;
    case CannotRead: return "cannot read: " + why;
    case CannotClose: return "cannot close: " + why;
  }
  return {};
}

int openRegularFile(const std::string& path, int access, std::uint64_t& size, FileProblem& problem) {
  problem = {};
  // No O_CREAT: nothing read this way is ever made.
  const int fd = systemCalls().open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    problem = {errno == ENOENT ? FileProblem::Missing : FileProblem::CannotOpen, errno};
    return -1;
  }
  struct stat st{};
  if (systemCalls().fstat(fd, &st) != 0) {
    problem = {FileProblem::CannotExamine, errno};
  } else if (S_ISDIR(st.st_mode)) {
    problem = {FileProblem::Directory};
  } else if (!S_ISREG(st.st_mode)) {
    problem = {FileProblem::NotRegular};
  }
  if (problem) {
    systemCalls().close(fd);  // the problem found is the one to report
    return -1;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

FileText readRegularFile(const std::string& path, std::uint64_t maxBytes) {
  FileText result;
  std::uint64_t size = 0;
  const int fd = openRegularFile(path, O_RDONLY, size, result.problem);
  if (fd < 0) return result;
  auto fail = [&](FileProblem problem) {
    result.problem = problem;
    result.bytes.clear();
    result.bytes.shrink_to_fit();
  };
  if (size > maxBytes) fail({FileProblem::TooLarge, 0, maxBytes});
  // The size is only a hint: /proc files say 0, and another program may be writing. One
  // byte past the limit is enough to know that the file is too large.
  constexpr std::size_t kChunk = 64 * 1024;
  while (!result.problem) {
    const std::size_t have = result.bytes.size();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, maxBytes + 1 - have));
    result.bytes.resize(have + want);
    const ssize_t n = systemCalls().pread(fd, result.bytes.data() + have, want, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) {
      result.bytes.resize(have);
      continue;
    }
    if (n < 0) {
      fail({FileProblem::CannotRead, errno});
      break;
    }
    result.bytes.resize(have + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (result.bytes.size() > maxBytes) fail({FileProblem::TooLarge, 0, maxBytes});
  }
  if (systemCalls().close(fd) != 0 && !result.problem) fail({FileProblem::CannotClose, errno});
  return result;
}

}  // namespace tav

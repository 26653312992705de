#include "cli/spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tav::cli {

std::FILE* temporaryFile() {
  // tmpfile() keeps to /tmp whatever TMPDIR says; a report as long as a large league belongs
  // where the user keeps room for such files.
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {  // a file system without unnamed files
    std::string name = std::string(dir) + "/tavrolin-report-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return file;
}

}  // namespace tav::cli

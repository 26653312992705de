/*
 * Gives the file layer a replaceable set of system calls. Each member of SystemCalls forwards to
 * the system call of the same name. systemCalls() returns the installed override, or a lazily made
 * real instance when none is installed. SystemCallsOverride installs its instance and restores the
 * previous one when destroyed, so overrides nest last-in, first-out.
 */
#include "playerfile/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {
namespace {

// A function-local static, made on first use.
SystemCalls& realCalls() {
  static SystemCalls calls;
  return calls;
}

// Null means that no override is in force.
SystemCalls* installed = nullptr;

}  // namespace

int SystemCalls::open(const char* path, int flags) { return ::open(path, flags); }

ssize_t SystemCalls::pread(int fd, void* buf, std::size_t count, off_t offset) {
  return ::pread(fd, buf, count, offset);
}

ssize_t SystemCalls::pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
  return ::pwrite(fd, buf, count, offset);
}

int SystemCalls::fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

int SystemCalls::fallocate(int fd, int mode, off_t offset, off_t length) {
  return ::fallocate(fd, mode, offset, length);
}

int SystemCalls::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int SystemCalls::fdatasync(int fd) { return ::fdatasync(fd); }

int SystemCalls::fsync(int fd) { return ::fsync(fd); }

int SystemCalls::fcntl(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }

int SystemCalls::close(int fd) { return ::close(fd); }

SystemCalls& systemCalls() { return installed ? *installed : realCalls(); }

// The previous pointer is kept so the destructor can put it back.
SystemCallsOverride::SystemCallsOverride(SystemCalls& calls) : previous_(installed) { installed = &calls; }

SystemCallsOverride::~SystemCallsOverride() { installed = previous_; }

}  // namespace tav

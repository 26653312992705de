#pragma once
// The seam between the file layer and the operating system. Every call the file layer makes
// to open a file that must be regular and on an open player file, and the change history on
// its files, goes through systemCalls(), so that a test can make one of them fail, come up
// short or race with another program, and see what the league and its history are left as.
//
// Each member behaves as the system call of its name: the same arguments, the same result,
// errno set on failure; the base class makes the real call. A test derives from SystemCalls,
// overrides the calls it breaks (calling the base for the real work) and installs an
// instance with SystemCallsOverride for the test's lifetime:
//
//   struct FullDisk : SystemCalls {
//     ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
//       errno = ENOSPC;
//       return -1;
//     }
//   } fullDisk;
//   SystemCallsOverride installed(fullDisk);
//
// One set of calls is in force for the whole process at a time; overrides nest.

#include <sys/types.h>

#include <cstddef>

struct flock;
struct stat;

namespace tav {

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;
  // open without O_CREAT: never makes a file, so it takes no mode.
  virtual int open(const char* path, int flags);
  virtual ssize_t pread(int fd, void* buf, std::size_t count, off_t offset);
  virtual ssize_t pwrite(int fd, const void* buf, std::size_t count, off_t offset);
  virtual int fstat(int fd, struct stat* status);
  virtual int fallocate(int fd, int mode, off_t offset, off_t length);
  virtual int ftruncate(int fd, off_t length);
  virtual int fdatasync(int fd);
  virtual int fsync(int fd);
  // fcntl with a struct flock: the record-lock commands (F_OFD_SETLK and the like).
  virtual int fcntl(int fd, int command, struct flock* lock);
  virtual int close(int fd);
};

// The calls in force: the innermost installed override, or the system's own.
SystemCalls& systemCalls();

class SystemCallsOverride {
 public:
  explicit SystemCallsOverride(SystemCalls& calls);
  ~SystemCallsOverride();
  SystemCallsOverride(const SystemCallsOverride&) = delete;
  SystemCallsOverride& operator=(const SystemCallsOverride&) = delete;

 private:
  SystemCalls* previous_;
};

}  // namespace tav

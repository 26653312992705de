#pragma once
// A system that refuses to open a file for writing, as it does for a user without write
// permission or on a read-only file system, or refuses to open it at all. Tests may run as
// root, whom permissions do not stop, so the refusal comes through the file layer's seam.

#include <fcntl.h>

#include <cerrno>

#include "playerfile/system_calls.h"

namespace tav::fixtures {

struct RefusedOpen : SystemCalls {
  int error = EACCES;
  bool readToo = false;  // reading is refused as well
  int open(const char* path, int flags) override {
    if ((flags & O_ACCMODE) != O_RDONLY || readToo) {
      errno = error;
      return -1;
    }
    return SystemCalls::open(path, flags);
  }
};

}  // namespace tav::fixtures

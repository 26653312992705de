#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
  // A reader that goes away (| head) makes the next write fail, which run() reports, instead
  // of ending the program between a change and its report.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  return tav::cli::run({argv + 1, argv + argc}, std::cout, std::cerr, STDOUT_FILENO);
}

#include <unistd.h>

#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
  // SIGPIPE keeps its default: a reader that goes away (| head) ends a command that only looks,
  // as it ends the standard tools; run() holds it back while a command may write the league.
  std::ios::sync_with_stdio(false);
  return tav::cli::run({argv + 1, argv + argc}, std::cout, std::cerr, STDOUT_FILENO);
}

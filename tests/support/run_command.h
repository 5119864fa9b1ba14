// Runs a shell command line and collects what it printed (standard output and error, as the
// command line routes them) and its exit status, for the tests that drive the real executable.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace gp::test {

struct CommandResult {
  int status = -1;     // the exit status; -1 when the command did not exit normally
  std::string output;  // everything it printed
};

inline CommandResult runCommand(const std::string& commandLine) {
  CommandResult r;
  FILE* p = ::popen(commandLine.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace gp::test

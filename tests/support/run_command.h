// Runs a command line and collects what it printed (standard output and error, as the
// command line routes them) and its exit status, for the tests that drive the real executable.
// The command line is the system's shell's: sh on POSIX, cmd.exe on Windows (both take
// "2>&1" and plain words).
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <string>

namespace gp::test {

struct CommandResult {
  int status = -1;     // the exit status; -1 when the command did not exit normally
  std::string output;  // everything it printed
};

inline CommandResult runCommand(const std::string& commandLine) {
  CommandResult r;
#ifdef _WIN32
  // cmd.exe takes the outer quotes off a command line that has more than two: these are those.
  FILE* p = ::_popen(("\"" + commandLine + "\"").c_str(), "rb");
#else
  FILE* p = ::popen(commandLine.c_str(), "r");
#endif
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
#ifdef _WIN32
  r.status = ::_pclose(p);
#else
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
#endif
  return r;
}

}  // namespace gp::test

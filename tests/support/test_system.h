#pragma once
// The few things the tests ask of the system, one way on POSIX and one on Windows (where the
// tests run under Wine): environment variables, this process's id, a fresh temporary folder and a
// named pipe. Running a command line is in run_command.h.

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <stdlib.h>
#else
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <string>

namespace testing_support {

// Sets an environment variable of this process (and of the programs it starts); nullptr removes it.
inline void setEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");  // an empty value removes it on Windows
#else
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
#endif
}

inline int processId() {
#ifdef _WIN32
  return static_cast<int>(::GetCurrentProcessId());
#else
  return static_cast<int>(::getpid());
#endif
}

// A new, empty folder in the system's temporary folder, named prefix + something unique, with
// '/' between folders.
inline std::string makeTempDir(const std::string& prefix) {
  static std::atomic<int> counter{0};
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  for (int attempt = 0;; ++attempt) {
    auto dir = base / (prefix + std::to_string(processId()) + "-" + std::to_string(++counter));
    if (std::filesystem::create_directory(dir, ec) || attempt > 1000) return dir.generic_string();
  }
}

// Something at path that is not a regular file, of the kind a careless open would wait on for
// ever: a named pipe (FIFO) on POSIX; on Windows, which has no named pipes in folders, a folder.
// Returns the words the file service's messages use for it, or "" when it could not be made.
inline std::string makeNotRegularFile(const std::string& path) {
#ifdef _WIN32
  std::error_code ec;
  return std::filesystem::create_directory(path, ec) ? "directory" : "";
#else
  return ::mkfifo(path.c_str(), 0644) == 0 ? "named pipe" : "";
#endif
}

// The name of an executable built here: NAME, or NAME.exe on Windows.
inline std::string executableName(const std::string& name) {
#ifdef _WIN32
  return name + ".exe";
#else
  return name;
#endif
}

}  // namespace testing_support

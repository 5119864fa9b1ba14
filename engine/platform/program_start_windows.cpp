#include "engine/platform/program_start.h"

#include "engine/platform/windows_text.h"

#include <shellapi.h>

#include <cstdio>

namespace eng {
namespace {

// A standard handle the program was given (a file, a pipe, a console), as opposed to none.
bool hasStream(DWORD which) {
  HANDLE h = ::GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::vector<std::string> startProgram(int argc, char** argv) {
  bool out = hasStream(STD_OUTPUT_HANDLE), err = hasStream(STD_ERROR_HANDLE);
  if ((!out || !err) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!out) std::freopen("CONOUT$", "w", stdout);
    if (!err) std::freopen("CONOUT$", "w", stderr);
  }
  // Our texts are UTF-8; a console shows them as such.
  ::SetConsoleOutputCP(CP_UTF8);

  std::vector<std::string> args;
  int n = 0;
  if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
    for (int i = 1; i < n; ++i) args.push_back(windows::narrow(wide[i]));
    ::LocalFree(wide);
    return args;
  }
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace eng

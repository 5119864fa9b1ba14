#pragma once
// Only for the Windows sources (*_windows.cpp): the game's paths and texts are UTF-8 with '/'
// between folders, Windows' own calls take UTF-16. These turn one into the other, make a path
// that the system takes whatever its length, and put the system's reason for a failure into words.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace eng::windows {

// UTF-8 to UTF-16; bytes that are not UTF-8 become U+FFFD.
inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// UTF-16 to UTF-8.
inline std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// A path as the game writes it ('/' between folders) from one the system gave ('\', perhaps in
// the long form).
inline std::string gamePath(std::wstring_view wide) {
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) return "//" + gamePath(wide.substr(8));
  if (wide.rfind(L"\\\\?\\", 0) == 0) wide.remove_prefix(4);
  std::string s = narrow(wide);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The full path in the form that lifts the 260-character limit ("\\?\C:\..." or
// "\\?\UNC\server\share\..."): made absolute against the current folder, '/' turned into '\',
// "." and ".." resolved, as the system would for a short path.
inline std::wstring systemPath(std::string_view utf8) {
  std::wstring in = widen(utf8);
  for (wchar_t& c : in)
    if (c == L'/') c = L'\\';
  if (in.rfind(L"\\\\?\\", 0) == 0) return in;
  DWORD n = ::GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (n == 0) return in;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(in.c_str(), n, full.data(), nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;  // a device path stays as it is
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The reason for an error code, in words. The common ones read as on Linux ("No such file or
// directory", "Permission denied", "No space left on device"), so that the game's messages are
// the same on every system and in one language; any other is the system's own text, without the
// trailing full stop and line break.
inline std::string systemMessage(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_WRITE_PROTECT: return "Read-only file system";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_DIRECTORY: return "Not a directory";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
    default: break;
  }
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n ? narrow(std::wstring_view(text, n)) : std::string();
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace eng::windows

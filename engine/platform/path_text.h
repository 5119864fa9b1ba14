#pragma once
// Paths as the game keeps them: UTF-8 strings with '/' between folders, on every system (Windows
// takes '/' as well as '\'). The small text operations on them live here, and the two ways
// between them and std::filesystem, which never go through the system's narrow code page (on
// Windows a path made from a plain string would be read in the ANSI code page, and a name outside
// it would be lost).

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// With '/' between folders, whatever the system writes.
inline std::string utf8FromPath(const std::filesystem::path& path) {
  std::u8string s = path.generic_u8string();
  return std::string(s.begin(), s.end());
}

// dir with one trailing slash; "./" for an empty one.
inline std::string withSlash(std::string dir) {
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The folder a file's path names, without its trailing slash: "." for a bare name, "/" for a
// file at the root.
inline std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace eng

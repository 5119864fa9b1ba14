// Where the game's folders are on Windows: settings in %APPDATA%, photos in %LOCALAPPDATA%, the
// system-wide defaults in %PROGRAMDATA% (each the environment's when it names a full path, as a
// school's deployment may set it, else the known folder), finished cars in the Pictures known
// folder, and the running executable from the system.
#include "engine/platform/paths.h"

#include <shlobj.h>

#include <cctype>
#include <cstdlib>

#include "engine/platform/path_text.h"
#include "engine/platform/windows_text.h"

namespace eng {
namespace {

std::string knownFolder(REFKNOWNFOLDERID id) {
  PWSTR wide = nullptr;
  std::string path;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide)) && wide) path = windows::gamePath(wide);
  ::CoTaskMemFree(wide);
  return path;
}

// The variable when it holds a full path, else the known folder; "" when neither is known.
std::string folderFrom(const wchar_t* variable, REFKNOWNFOLDERID id) {
  if (const wchar_t* value = ::_wgetenv(variable); value && value[0]) {
    std::string path = windows::gamePath(value);
    if (Paths::isAbsolute(path)) return withSlash(path);
  }
  std::string known = knownFolder(id);
  return known.empty() ? std::string() : withSlash(known);
}

// The game's folder inside base ("GaragePals/"), or the current folder when base is unknown.
std::string gameFolderIn(const std::string& base) { return base.empty() ? "./" : base + "GaragePals/"; }

// Where a system-wide file is on this machine: in %PROGRAMDATA%, the game's folder spelt as
// Windows programs spell theirs ("garagepals/" as "GaragePals/"); "" when there is no such folder.
std::string systemConfigPath(const std::string& relative) {
  std::string base = folderFrom(L"PROGRAMDATA", FOLDERID_ProgramData);
  if (base.empty()) return {};
  std::string name = relative;
  constexpr std::string_view ours = "garagepals/";
  if (name.compare(0, ours.size(), ours) == 0) name = "GaragePals/" + name.substr(ours.size());
  return base + name;
}

}  // namespace

std::string Paths::defaultWritableDir() { return gameFolderIn(folderFrom(L"LOCALAPPDATA", FOLDERID_LocalAppData)); }

std::string Paths::defaultConfigDir() { return gameFolderIn(folderFrom(L"APPDATA", FOLDERID_RoamingAppData)); }

std::string Paths::findSystemConfigFile(const std::string& relative) {
  std::string path = systemConfigPath(relative);
  if (path.empty()) return {};
  // Anything there counts (also a file that cannot be read): the reader reports what is wrong.
  if (::GetFileAttributesW(windows::systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  return {};
}

std::string Paths::systemConfigNotFound(const std::string& relative) {
  std::string path = systemConfigPath(relative);
  if (path.empty()) return "neither %PROGRAMDATA% nor the system names the ProgramData folder";
  return "there is no " + path;
}

std::string Paths::userPicturesDir() {
  std::string pictures = knownFolder(FOLDERID_Pictures);
  if (!pictures.empty()) return withSlash(pictures);
  std::string profile = folderFrom(L"USERPROFILE", FOLDERID_Profile);
  return profile.empty() ? std::string("./") : profile;
}

bool Paths::isAbsolute(const std::string& path) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && separator(path[2]))
    return true;  // C:/...
  return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);  // //server/share
}

std::string Paths::executablePath(const std::string& argv0) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return argv0;
    if (n < buf.size()) return windows::gamePath(std::wstring_view(buf.data(), n));
    if (buf.size() >= 32768) return argv0;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace eng

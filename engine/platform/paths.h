#pragma once
// Where the engine's files live: the asset directory (read-only pictures, sounds, particles) and
// the writable directory (settings, photos). Names become paths here; the bytes move through the
// file service (file_service.h), which another host can swap.
//
// Where the system's own folders are is one source file per system: paths_posix.cpp (the XDG
// folders of Linux) and paths_windows.cpp (the known folders of Windows). Paths are UTF-8 with '/'
// between folders on both (path_text.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FolderLock;

class Paths {
 public:
  // Both directories are kept with a trailing slash, whether or not they were given with one.
  Paths(std::string assetDir, std::string writableDir);

  // Photos: "$XDG_DATA_HOME/garagepals/", or "$HOME/.local/share/garagepals/" when XDG_DATA_HOME
  // is unset, empty or relative (as the XDG rules say); on Windows "%LOCALAPPDATA%/GaragePals/".
  // Always ends with a slash.
  static std::string defaultWritableDir();

  // Settings: "$XDG_CONFIG_HOME/garagepals/", or "$HOME/.config/garagepals/" (the same XDG rules);
  // on Windows "%APPDATA%/GaragePals/". Settings live here unless the command line gives a save
  // directory. Always ends with a slash.
  static std::string defaultConfigDir();

  // The system-wide file "DIR/relative": the first that exists, DIR taken in order from
  // $XDG_CONFIG_DIRS (default "/etc/xdg"; relative entries are skipped); on Windows DIR is
  // "%PROGRAMDATA%" (its first folder, "garagepals/", spelt "GaragePals/" there). Empty when there
  // is none.
  static std::string findSystemConfigFile(const std::string& relative);
  // When findSystemConfigFile(relative) finds none, where it looked, for a person: "no folder of
  // $XDG_CONFIG_DIRS (/etc/xdg when it is unset) holds garagepals/garagepals.conf"; on Windows
  // "there is no C:/ProgramData/GaragePals/garagepals.conf".
  static std::string systemConfigNotFound(const std::string& relative);

  // The user's Pictures folder. On Linux as `xdg-user-dir PICTURES` names it: XDG_PICTURES_DIR
  // from "$XDG_CONFIG_HOME/user-dirs.dirs" ("$HOME/..." or an absolute path), else from the
  // environment, else the home folder (read here rather than by running a program). On Windows
  // the Pictures known folder, else the profile folder. Always ends with a slash.
  static std::string userPicturesDir();
  // The Pictures folder a user-dirs.dirs file names (its last XDG_PICTURES_DIR line that is one
  // of the file's forms: "$HOME/..." with home put in, or an absolute path, in double quotes with
  // the shell's backslash escapes), or "" when it names none. A value with a control character
  // (a NUL that would cut the path short) is not a folder.
  static std::string picturesDirFromUserDirs(std::string_view text, const std::string& home);

  // The running executable (from /proc/self/exe, or GetModuleFileNameW on Windows), or argv0 when
  // that cannot be read.
  static std::string executablePath(const std::string& argv0);

  // A full path on this system: "/..." on Linux; "C:/...", "C:\..." or "//server/..." on Windows.
  static bool isAbsolute(const std::string& path);

  // The asset folder for an executable at exePath: "assets" next to it (the build tree), then
  // installedFromExe taken from the executable's folder (the install tree). Logs one message
  // naming both places when neither exists, and returns the first. Ends with a slash.
  static std::string findAssetDir(const std::string& exePath,
                                  const std::string& installedFromExe = "../share/garagepals/assets");

  // An absolute path is kept as it is; any other name is taken inside the asset directory.
  std::string fullPathForFilename(const std::string& name) const;

  const std::string& assetDir() const { return assetDir_; }
  // The writable directory, always with its trailing slash ("%s" patterns append file names).
  const std::string& writablePath() const { return writableDir_; }

  // Creates the writable directory (and its parents) on first use and checks that a file can be
  // written there. On failure logs one message naming the directory and the reason, and returns
  // false; the game goes on and its saves fail softly. Later calls retry quietly.
  bool prepareWritableDir();

  // One game per save folder: claims dir (the writable directory, made if needed) for this process
  // while the returned lock lives, and removes the temporary files that killed games left there
  // (a settings file or picture cut short mid-write). When another game holds it, or its lock file
  // is there but cannot be locked (a folder, a pipe, a link, another user's file: then nobody can
  // tell whether another game holds it), logs one message naming the folder or the lock file, sets
  // *mustStop and gives nullptr: the caller stops (exit status 1). A folder that cannot be made,
  // or takes no new file, also gives nullptr, without a message and without *mustStop: nothing can
  // be written there, the game goes on and prepareWritableDir reports the folder.
  static std::unique_ptr<FolderLock> claimWritableDir(const std::string& dir, bool* mustStop);

  // True for an existing regular file. Relative names are resolved as fullPathForFilename does.
  bool fileExists(const std::string& path) const;

  // The whole file, through the file service. A missing file, anything but a regular file, a
  // file over maxBytes or a read error logs one message naming the path and gives nullopt (none
  // for a file missing with its whole folder: the folder is named where it was chosen).
  // Relative names are resolved as fullPathForFilename does.
  static constexpr std::size_t kMaxReadBytes = std::size_t(64) << 20;
  std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::size_t maxBytes = kMaxReadBytes) const;

  // Writes a file crash-safely through the file service. A relative name is taken inside the
  // writable directory. On failure logs one message naming the path and the reason.
  bool writeFile(const std::string& path, std::string_view bytes) const;

 private:
  std::string assetDir_;
  std::string writableDir_;
  bool writableReady_ = false;
  bool writableFailureLogged_ = false;
};

}  // namespace eng

// The Pictures folder read from a user-dirs.dirs file, as the shell that the file is written for
// would read it; what is not one of the file's forms names no folder.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/paths.h"

namespace {

using eng::Paths;

TEST(UserDirs, ThePicturesFolderIsReadAsTheShellReadsTheFile) {
  const std::string home = "/home/kid";
  struct Case {
    std::string file, expected;
  } cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/kid/Bilder/"},
      {"XDG_PICTURES_DIR=\"/srv/pictures\"\r\n", "/srv/pictures/"},
      {"  XDG_PICTURES_DIR=\"$HOME\"  # the home folder itself\n", "/home/kid/"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"best\\\" \\$pictures\\\\\"\n", "/home/kid/My \"best\" $pictures\\/"},
      {"XDG_PICTURES_DIR=\"$HOME/Fotos\"\nXDG_PICTURES_DIR=\"/media/fotos\"\n", "/media/fotos/"},  // the last one
      {"XDG_PICTURES_DIR=\"/media/fotos\"\nXDG_PICTURES_DIR=\"relative\"\n", "/media/fotos/"},
      // Not folders: relative, unquoted, unclosed, other words after it, a control character.
      {"XDG_PICTURES_DIR=\"relative/dir\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOMEWORK/pics\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/NoQuotes\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/open\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/a\" rm -rf\n", ""},
      {std::string("XDG_PICTURES_DIR=\"/srv/cut\0/short\"\n", 36), ""},
      {"XDG_PICTURES_DIR=\"/srv/\x1b[2Jpics\"\n", ""},
      {"xdg_pictures_dir=\"/srv/pictures\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Paths::picturesDirFromUserDirs(c.file, home), c.expected) << c.file;
  // Without a home of its own "$HOME" names nothing.
  EXPECT_EQ(Paths::picturesDirFromUserDirs("XDG_PICTURES_DIR=\"$HOME/Pics\"\n", ""), "");
  EXPECT_EQ(Paths::picturesDirFromUserDirs("XDG_PICTURES_DIR=\"$HOME/Pics\"\n", "relative"), "");
  EXPECT_EQ(Paths::picturesDirFromUserDirs("XDG_PICTURES_DIR=\"$HOME/Pics\"\n", "/home/\x1b[2Jkid"), "");
}

}  // namespace

// The system-wide defaults file on POSIX: found through $XDG_CONFIG_DIRS, and one message for a
// file that cannot be used (a folder, a named pipe, a huge or binary file, a dangling link).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/system_defaults.h"
#include "engine/platform/file_service.h"
#include "platform/test_support.h"

namespace {

using testing_support::ErrorLog;
using testing_support::ScratchDir;
using Args = std::vector<std::string>;

// Runs the start-up reader and the checking report against real files in a scratch folder. Tests
// that exercise the search point XDG_CONFIG_DIRS into that folder, while others pass a path
// directly. The variable belongs to the whole process, so the fixture saves it before each test
// and afterwards restores it, or unsets it if it was not set. In the report's status, 0 covers a
// good file or none found, and 2 a refused line or an unusable file.
class SystemDefaultsFileTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string old;
  // Tells an unset variable from one set to the empty string, since old is empty in both cases.
  bool had = false;
  void SetUp() override {
    // The value is copied because a later setenv may invalidate the pointer getenv returned.
    if (const char* v = getenv("XDG_CONFIG_DIRS")) old = v, had = true;
  }
  void TearDown() override {
    if (had) setenv("XDG_CONFIG_DIRS", old.c_str(), 1);
    else unsetenv("XDG_CONFIG_DIRS");
  }
  // An empty file name makes the check search the config folders as start-up does; a path is
  // checked directly.
  std::string check(const std::string& file, int* status) {
    std::ostringstream out;
    *status = game::checkSystemDefaults(file, out);
    return out.str();
  }
};

TEST_F(SystemDefaultsFileTest, IsFoundInTheFirstConfigFolderThatHasIt) {
  std::filesystem::create_directories(dir / "second/garagepals");
  std::filesystem::create_directories(dir / "third/garagepals");
  std::ofstream(dir / "second/garagepals/garagepals.conf") << "no-links = true\n";
  std::ofstream(dir / "third/garagepals/garagepals.conf") << "mute = true\n";
  // The relative entry and the never created "first" are passed over. Both "second" and "third"
  // hold a file, so getting --no-links without --mute shows that the search stops at the first hit
  // and does not merge files.
  std::string dirs = "relative/ignored:" + (dir / "first") + ":" + (dir / "second") + ":" + (dir / "third");
  setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);
  ErrorLog errors;
  auto d = game::readSystemDefaults();
  EXPECT_EQ(d.file, dir / "second/garagepals/garagepals.conf");
  EXPECT_EQ(d.args, (Args{"--no-links"}));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();

  setenv("XDG_CONFIG_DIRS", (dir / "first").c_str(), 1);
  EXPECT_TRUE(game::readSystemDefaults().file.empty());
  EXPECT_EQ(errors.count(), 0u) << "no file is not a fault";
  int status = -1;
  EXPECT_EQ(check("", &status),
            "No defaults file: no folder of $XDG_CONFIG_DIRS (/etc/xdg when it is unset) holds "
            "garagepals/garagepals.conf.\nThe game starts with its built-in defaults.\n");
  EXPECT_EQ(status, 0);
}

// A file that cannot be read for another reason than these: the system's reason is named.
class Unreadable : public eng::SystemFileService {
 public:
  // Ignores path and size limit, so even a good file fails with a reason the real service did not
  // give.
  std::optional<std::vector<std::uint8_t>> read(const std::string&, std::size_t, eng::FileError* error) override {
    if (error) *error = {eng::FileError::Kind::failed, "Permission denied"};
    return std::nullopt;
  }
};

TEST_F(SystemDefaultsFileTest, AFileThatCannotBeUsedIsNamedOnceAndNeverWaitedOn) {
  const std::string conf = dir / "etc/garagepals/garagepals.conf";
  setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
  std::filesystem::create_directories(dir / "etc/garagepals");
  // Each make puts a different kind of object at the same path. In the 100 MB case the temporary
  // ofstream creates the file, and the comma then hands its path to resize_file, which stretches
  // it to 104857600 bytes.
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* names;
  } cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(conf); }, "it is a directory"},
      {"a named pipe", [&] { ASSERT_EQ(mkfifo(conf.c_str(), 0644), 0); }, "named pipe"},
      {"100 MB", [&] { std::filesystem::resize_file((std::ofstream(conf), conf), 100u << 20); }, "larger than 64 KB"},
      {"binary", [&] { testing_support::writeText(conf, std::string("\x7f" "ELF\2\1\1\0\0\0", 10)); }, "not a text file"},
      {"a dangling link", [&] { std::filesystem::create_symlink(dir / "gone", conf); }, "does not exist"},
  };
  for (const auto& c : cases) {
    // Clears what the previous round left, whatever its kind; mkfifo, for one, fails on a path
    // that exists.
    std::filesystem::remove_all(conf);
    c.make();
    // A new log for each round, made before the read, so the count of one covers this case alone.
    ErrorLog errors;
    auto d = game::readSystemDefaults();
    EXPECT_TRUE(d.args.empty()) << c.what;
    ASSERT_EQ(errors.count(), 1u) << c.what << ": " << errors.joined();
    EXPECT_NE(errors.messages[0].find(conf), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find(c.names), std::string::npos) << c.what << ": " << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("it is not used"), std::string::npos) << errors.messages[0];
    int status = -1;
    std::string report = check("", &status);
    EXPECT_EQ(status, 2) << c.what;
    EXPECT_NE(report.find(c.names), std::string::npos) << report;
    EXPECT_EQ(check(conf, &status), report) << "the file named on the command line reads the same";
  }
  // The last round left a dangling link here; it must go before a regular file can take the path.
  std::filesystem::remove_all(conf);
  // The content is valid, so only the replaced file service can cause the failure below.
  testing_support::writeText(conf, "kiosk = true\n");
  // The service is shared by the whole program, so the previous one is kept to be put back below.
  // This local hides the fixture's old, which holds the environment value.
  auto old = eng::setFileService(std::make_shared<Unreadable>());
  {
    ErrorLog errors;
    EXPECT_TRUE(game::readSystemDefaults().args.empty());
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_NE(errors.messages[0].find("cannot be read (Permission denied)"), std::string::npos) << errors.messages[0];
  }
  eng::setFileService(old);
}

TEST_F(SystemDefaultsFileTest, CheckingSaysLineByLineWhatAppliesAndWhatIsRefused) {
  const std::string conf = dir / "school.conf";
  testing_support::writeText(conf, "# the lab\nkiosk = true\nmute = ture\n\nwindow = 1280x720\nseed = 3\n");
  int status = -1;
  EXPECT_EQ(check(conf, &status), conf +
                                      ":\n"
                                      "  line 2: kiosk = true: applies\n"
                                      "  line 3: mute = ture: refused, mute = \"ture\" is neither true nor false; "
                                      "mute is on all the same\n"
                                      "  line 5: window = 1280x720: applies\n"
                                      "  line 6: seed = 3: refused, \"seed\" is for the command line only, not for "
                                      "this file\n"
                                      "2 of 4 lines are refused. The game starts as with: --kiosk --mute "
                                      "--window 1280x720\n");
  EXPECT_EQ(status, 2);

  testing_support::writeText(conf, "kiosk = true\n");
  std::string report = check(conf, &status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_NE(report.find("Every line applies. The game starts as with: --kiosk\n"), std::string::npos) << report;

  // Unlike the search, which gives status 0 when it finds nothing, a missing file that was named
  // is an error.
  EXPECT_NE(check(dir / "nowhere.conf", &status).find("it does not exist"), std::string::npos);
  EXPECT_EQ(status, 2) << "a file named on the command line must be there";
}

}  // namespace

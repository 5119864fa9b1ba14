// A headless run against files that are not what they should be, driven through the real
// executable: outputs that are devices, pipes, sockets or folders, writes that fail half way,
// scripts that are not scripts, lock files that cannot be locked, leftovers in a shared pictures
// folder, empty values and escape bytes. POSIX only: it makes pipes, sockets and device nodes and
// uses the shell's limits.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/platform/file_service.h"
#include "tests/support/run_command.h"

namespace fs = std::filesystem;

namespace {

using RunResult = gp::test::CommandResult;  // stderr and stdout together

class HostileFilesTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gp-hostile-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::ofstream(p) << text;
    return p;
  }
  RunResult run(const std::string& args) {
    return runWith("", "--headless --save-dir " + (dir / "save").string() + " " + args);
  }
  // The executable under a shell prefix (limits, environment), with a time limit: a run that waits
  // on a pipe for ever is stopped and fails the test (status 124).
  RunResult runWith(const std::string& prefix, const std::string& args) {
    std::string cmd = prefix + (prefix.empty() ? "" : " ") + "timeout 60 " + std::string(GP_TEST_BINARY_DIR) +
                      "/garagepals " + args + " 2>&1";
    return gp::test::runCommand(cmd);
  }
  static int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
  // Something that is not a regular file at path: a named pipe, a folder, a socket or a device.
  bool makeSpecial(const std::string& kind, const fs::path& path) {
    if (kind == "named pipe") return ::mkfifo(path.c_str(), 0644) == 0;
    if (kind == "directory") return fs::create_directory(path);
    if (kind == "device") return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as root only
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool made = ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(sock);  // the socket file stays
    return made;
  }
};

// Where a run's output should go, something that is not a regular file: each output refuses it
// with one message naming it and status 1 before anything runs (nothing waits on a pipe), and
// leaves it as it was (no device node becomes a file).
TEST_F(HostileFilesTest, OutputsRefuseWhatIsNotARegularFileBeforeTheRunStarts) {
  struct Output {
    const char* what;
    std::function<std::string(const fs::path& target)> args;
  } outputs[] = {
      {"event log", [&](const fs::path& t) { return "--until 1 --events " + t.string(); }},
      {"frame times", [&](const fs::path& t) { return "--until 1 --frame-times " + t.string(); }},
      {"screenshot", [&](const fs::path& t) { return "--script " + write("s.txt", "wait 0.1\nshot " + t.string() + "\n").string(); }},
      {"dump", [&](const fs::path& t) { return "--script " + write("s.txt", "wait 0.1\ndump " + t.string() + "\n").string(); }},
      {"recorded frame", [&](const fs::path&) { return "--until 1 --record " + (dir / "frames").string() + " --every 30"; }},
  };
  int tried = 0;
  for (const auto& output : outputs) {
    for (const std::string kind : {"named pipe", "directory", "socket", "device"}) {
      SCOPED_TRACE(std::string(output.what) + " on a " + kind);
      fs::remove_all(dir / "frames");
      fs::create_directories(dir / "frames");
      const fs::path target = std::string(output.what) == "recorded frame" ? dir / "frames" / "frame_000030.png"
                                                                           : dir / ("target-" + std::to_string(tried));
      if (!makeSpecial(kind, target)) continue;  // a device needs root
      ++tried;
      const auto before = fs::symlink_status(target).type();
      const fs::path ran = dir / "ran.jsonl";
      fs::remove(ran);
      RunResult r = run(output.args(target) + (std::string(output.what) == "event log" ? "" : " --events " + ran.string()));
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_EQ(lines(r.output), 1) << r.output;
      EXPECT_NE(r.output.find(target.string()), std::string::npos) << r.output;
      EXPECT_NE(r.output.find(kind), std::string::npos) << r.output;
      EXPECT_FALSE(fs::exists(ran)) << "the run started";
      EXPECT_EQ(fs::symlink_status(target).type(), before);
      fs::remove_all(target);
    }
  }
  EXPECT_GE(tried, 15);
}

// Writes that fail once the run is under way (here: past a file size limit, which no longer kills
// the game) end it with status 1 and a message naming the file; standard output as the event log
// is checked the same way.
TEST_F(HostileFilesTest, AFailedWriteOfAnOutputIsStatusOneNamingIt) {
  std::string mems;
  for (int i = 0; i < 400; ++i) mems += "wait 0.02\nmem\n";
  const fs::path events = dir / "events.jsonl", shot = dir / "shot.png", dump = dir / "dump.json",
                 times = dir / "times.txt";
  struct Case {
    const char* what;
    std::string args;
    std::string names;
  } cases[] = {
      {"event log", "--events " + events.string() + " --script " + write("mems.txt", mems).string(), events.string()},
      {"screenshot", "--script " + write("shot.txt", "wait 0.5\nshot " + shot.string() + "\n").string(), shot.string()},
      {"dump", "--script " + write("dump.txt", "wait 8\ndump " + dump.string() + "\n").string(), dump.string()},
      {"frame times", "--until 60 --frame-times " + times.string(), times.string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = runWith("ulimit -f 4;", "--headless --save-dir " + (dir / "save").string() + " " + c.args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.names), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("too large"), std::string::npos) << r.output;
  }
  RunResult full = gp::test::runCommand("timeout 60 " + std::string(GP_TEST_BINARY_DIR) + "/garagepals --headless --save-dir " +
                                        (dir / "save").string() + " --until 1 --events - 2>&1 >/dev/full");
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_NE(full.output.find("standard output"), std::string::npos) << full.output;
  RunResult shown = runWith("", "--headless --save-dir " + (dir / "save").string() + " --until 0.1 --events -");
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("{\"t\":0.000,\"type\":\"scene\",\"name\":\"SplashScreen\""), std::string::npos)
      << shown.output;
}

// Input files are read only when they are regular files of a sensible size: a device, a pipe or
// a folder as the script is one message and status 2 at once, never a wait or a crash.
TEST_F(HostileFilesTest, AScriptThatIsNotARegularFileOfAScriptsSizeIsRefused) {
  ASSERT_TRUE(makeSpecial("named pipe", dir / "pipe.txt"));
  fs::create_directory(dir / "folder.txt");
  { std::ofstream(dir / "huge.txt") << "wait 1\n"; }
  fs::resize_file(dir / "huge.txt", std::uintmax_t(64) << 20);
  struct Case {
    std::string script, mention;
  } cases[] = {
      {"/dev/zero", "device"},
      {(dir / "pipe.txt").string(), "named pipe"},
      {(dir / "folder.txt").string(), "directory"},
      {(dir / "huge.txt").string(), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    RunResult r = run("--script " + c.script);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(lines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find(c.script), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.mention), std::string::npos) << r.output;
  }
}

// An empty value never means "the default" (an empty --save-dir would write into the player's
// own settings and photos), and the window refuses a screen it does not have as headless runs do
// (rather than a black screen for good).
TEST_F(HostileFilesTest, EmptyValuesAndUnknownStartScreensAreRefusedBeforeAnythingIsWritten) {
  const std::string home = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + (dir / "data").string() +
                           " XDG_CONFIG_HOME=" + (dir / "config").string() + " XDG_CONFIG_DIRS=" + (dir / "etc").string();
  struct Case {
    std::string args, names;
  } cases[] = {
      {"--headless --until 0.1 --save-dir ''", "--save-dir"},
      {"--headless --until 0.1 --pictures ''", "--pictures"},
      {"--headless --until 0.1 --data ''", "--data"},
      {"--headless --until 0.1 --events ''", "--events"},
      {"--headless --until 0.1 --start ''", "--start"},
      {"--headless --until 0.1 --script ''", "--script"},
      {"--start Level_9", "Level_9"},
      {"--kiosk --start Nowhere --car 2", "Nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    RunResult r = runWith(home, c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.names), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "data")) << "the player's photos folder was written";
    EXPECT_FALSE(fs::exists(dir / "config")) << "the player's settings folder was written";
  }
}

// A lock file that cannot be locked never lets the game run without it: a second game could then
// write into the same folder. One message names it, status 1, nothing runs.
TEST_F(HostileFilesTest, ASaveFolderWhoseLockFileCannotBeLockedIsNotUsed) {
  const fs::path lockFile = dir / "save" / std::string(eng::SystemFileService::kLockFileName);
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"directory", [&] { fs::create_directory(lockFile); }},
      {"named pipe", [&] { makeSpecial("named pipe", lockFile); }},
      {"link", [&] { fs::create_symlink(dir / "elsewhere", lockFile); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "save");
    fs::create_directories(dir / "save");
    c.make();
    auto events = dir / "e.jsonl";
    fs::remove(events);
    RunResult r = run("--until 1 --events " + events.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(lines(r.output), 1) << r.output;
    EXPECT_NE(r.output.find(lockFile.string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.what), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(events)) << "the game ran without its lock";
  }
}

// The pictures folder is shared with every other game of this user: a game clears away the
// half-written pictures of killed games there, but only its own names, and never one still being
// written.
TEST_F(HostileFilesTest, HalfWrittenPicturesOfKilledGamesAreClearedAndNothingElse) {
  const fs::path pictures = dir / "Pictures" / "Garage Pals";
  fs::create_directories(pictures);
  const char* leftovers[] = {"2026-01-02 10.15 car 3.png.tmp-AbC123", "2026-12-24 08.05 car 10 (2).png.tmp-x9Y8z7"};
  const char* others[] = {"holiday.png.tmp-AbC123", "2026-01-02 10.15 car 3.png", "notes.txt", "car 3.png.tmp-AbC123"};
  const char* beingWritten = "2026-01-02 10.16 car 4.png.tmp-Busy12";
  for (const char* name : leftovers) write("Pictures/Garage Pals/" + std::string(name), "half a picture");
  for (const char* name : others) write("Pictures/Garage Pals/" + std::string(name), "someone else's");
  write("Pictures/Garage Pals/" + std::string(beingWritten), "being written");
  int writer = ::open((pictures / beingWritten).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  RunResult r = run("--until 0.5 --pictures '" + pictures.string() + "'");
  ::close(writer);
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(pictures / name)) << name;
  for (const char* name : others) EXPECT_TRUE(fs::exists(pictures / name)) << name;
  EXPECT_TRUE(fs::exists(pictures / beingWritten));
}

// Messages show what a person can read: the escape bytes of an argument, a folder's name or a
// defaults file's name reach the terminal as escapes, never as themselves.
TEST_F(HostileFilesTest, MessagesPrintControlCharactersEscaped) {
  const std::string esc = "\"$(printf 'x\\033[2J\\033]0;owned\\007')\"";
  const std::string cases[] = {
      "--headless --car " + esc,
      "--headless --until 0.1 --save-dir " + (dir / "save").string() + " --data " + (dir / "").string() + esc,
      "--check-config " + (dir / "").string() + esc,
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args);
    RunResult r = runWith("", args);
    EXPECT_NE(r.output.find("x\\u001b[2J\\u001b]0;owned\\u0007"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find('\x07'), std::string::npos) << r.output;
  }
}

}  // namespace

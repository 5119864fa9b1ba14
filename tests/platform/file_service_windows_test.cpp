// The file service on Windows' own terms: whole reads that refuse folders, devices and named
// pipes without waiting on them, atomic and never-overwriting writes, leftovers cleared, the
// save-folder lock held against another process (which is told who holds it), and all of it in a
// folder deeper than 260 characters and with a name outside any one code page.

#include "engine/platform/file_service.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/platform/path_text.h"
#include "engine/platform/windows_text.h"
#include "platform/test_support.h"
#include "support/run_command.h"

using namespace eng;
using testing_support::readText;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

namespace fs = std::filesystem;

struct WindowsFileServiceTest : ::testing::Test {
  ScratchDir dir;
  SystemFileService service;
  static std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(pathFromUtf8(folder))) names.push_back(utf8FromPath(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::span<const std::uint8_t> bytes(const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
};

TEST_F(WindowsFileServiceTest, ReadRefusesFoldersDevicesAndPipesWithoutWaitingAndSaysWhy) {
  writeText(dir / "picture.png", std::string("\x89PNG\0\r\n", 7));
  auto whole = service.read(dir / "picture.png", 100);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 7u);
  fs::create_directory(dir / "folder.png");
  writeText(dir / "large.png", std::string(101, 'x'));

  // A pipe with a server waiting: opening it connects at once, and it must still not be read.
  const std::string pipeName = "//./pipe/gp-test-" + std::to_string(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeW(windows::systemPath(pipeName).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0,
                                     0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);

  using Kind = FileError::Kind;
  struct Case {
    std::string path;
    Kind kind;
    const char* mention;
  } cases[] = {
      {dir / "missing.png", Kind::missing, "No such file"},
      {dir / "picture.png/inside", Kind::missing, "Not a directory"},
      {dir / "folder.png", Kind::notRegular, "directory"},
      {"NUL", Kind::notRegular, "device"},
      {pipeName, Kind::notRegular, "named pipe"},
      {dir / "large.png", Kind::tooLarge, "101 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileError error;
    EXPECT_FALSE(service.read(c.path, 100, &error));
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_NE(error.reason.find(c.mention), std::string::npos) << error.reason;
    EXPECT_EQ(service.isRegularFile(c.path), c.kind == Kind::tooLarge);
  }
  ::CloseHandle(server);
}

TEST_F(WindowsFileServiceTest, WritesReplaceWholeNeverOverwriteNewFilesAndLeaveNoTemporary) {
  std::string target = dir / "photo.png";
  writeText(target, std::string(10000, 'o'));
  std::string reason;
  ASSERT_TRUE(service.writeAtomic(target, "new", &reason)) << reason;
  EXPECT_EQ(readText(target), "new");
  // A folder where the file should be: the move fails, the folder stays, the temporary goes.
  fs::create_directory(dir / "taken");
  EXPECT_FALSE(service.writeAtomic(dir / "taken", "x", &reason));
  EXPECT_NE(reason.find(dir / "taken"), std::string::npos) << reason;
  EXPECT_FALSE(service.writeAtomic(dir / "no/such/dir/file", "x", &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;

  auto name = [&](int k) { return dir / ("car" + (k ? " (" + std::to_string(k + 1) + ")" : std::string()) + ".png"); };
  EXPECT_EQ(service.writeNew(name, bytes("first"), &reason), dir / "car.png") << reason;
  EXPECT_EQ(service.writeNew(name, bytes("second"), &reason), dir / "car (2).png") << reason;
  EXPECT_EQ(readText(dir / "car.png"), "first");
  EXPECT_EQ(service.writeNew(name, bytes("third"), &reason, 2), "");
  EXPECT_NE(reason.find("taken"), std::string::npos) << reason;
  EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string>{"car (2).png", "car.png", "photo.png", "taken"}))
      << "no temporary is left";
}

TEST_F(WindowsFileServiceTest, LeftoverTemporariesGoForOneFileOrAllAndNothingElseDoes) {
  for (const char* name : {"settings.ini.tmp-AbC123", "Photo_Car.png.tmp-x9Y8z7", "Photo_Car.png.tmp-12",
                           "settings.ini", "Photo_Car.png"})
    writeText(dir / name, "x");
  fs::create_directory(dir / "folder.tmp-abcdef");
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path(), "settings.ini"), 1);
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path()), 1);
  EXPECT_EQ(entriesOf(dir.path()),
            (std::vector<std::string>{"Photo_Car.png", "Photo_Car.png.tmp-12", "folder.tmp-abcdef", "settings.ini"}));
}

TEST_F(WindowsFileServiceTest, TheLockKeepsEveryOtherClaimOutAndTheOtherGameReadsWhoHoldsIt) {
  using Failure = FileService::LockFailure;
  Failure failure = Failure::heldElsewhere;
  std::string reason;
  auto lock = service.lockFolder(dir / "save", &failure, &reason);
  ASSERT_TRUE(lock) << reason;
  EXPECT_EQ(failure, Failure::none);
  // A second claim in this process, through another handle, is refused as another game's.
  EXPECT_FALSE(service.lockFolder(dir / "save", &failure, &reason));
  EXPECT_EQ(failure, Failure::heldElsewhere);
  EXPECT_NE(reason.find("process " + std::to_string(::GetCurrentProcessId())), std::string::npos) << reason;

  // So is the real game's, in a process of its own.
  auto game = gp::test::runCommand(std::string(GP_TEST_BINARY_DIR) + "/garagepals --headless --until 1 --save-dir " +
                                   (dir / "save") + " 2>&1");
  EXPECT_EQ(game.status, 1) << game.output;
  EXPECT_NE(game.output.find("process " + std::to_string(::GetCurrentProcessId())), std::string::npos) << game.output;

  lock.reset();
  EXPECT_TRUE(service.lockFolder(dir / "save", &failure, &reason)) << reason;
  writeText(dir / "plain", "a file");
  EXPECT_FALSE(service.lockFolder(dir / "plain/save", &failure, &reason));
  EXPECT_EQ(failure, Failure::folderUnusable) << "a folder that cannot exist is not held elsewhere";
  // A folder where the lock file should be: it cannot be locked, and the game is told so.
  std::filesystem::create_directories(pathFromUtf8(dir / "other/.garagepals.lock"));
  EXPECT_FALSE(service.lockFolder(dir / "other", &failure, &reason));
  EXPECT_EQ(failure, Failure::lockFileUnusable) << reason;
}

// Beyond the old 260-character limit, and named in three scripts: every operation works.
TEST_F(WindowsFileServiceTest, AFolderDeeperThan260CharactersAndNamedOutsideTheCodePageWorks) {
  std::string deep = dir.path();
  while (deep.size() < 300) deep += "/Фото 写真 ñ " + std::to_string(deep.size());
  ASSERT_GT(deep.size(), 260u);
  std::string reason;
  ASSERT_TRUE(service.prepareFolder(deep, &reason)) << reason;
  auto lock = service.lockFolder(deep, nullptr, &reason);
  ASSERT_TRUE(lock) << reason;
  const std::string file = deep + "/Машина 3.png";
  ASSERT_TRUE(service.writeAtomic(file, "car", &reason)) << reason;
  ASSERT_TRUE(service.isRegularFile(file));
  auto back = service.read(file, 100);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->begin(), back->end()), "car");
  EXPECT_EQ(service.writeNew([&](int) { return deep + "/新しい.png"; }, bytes("new"), &reason), deep + "/新しい.png")
      << reason;
  ASSERT_TRUE(service.rename(file, deep + "/Машина 3.png.bad", &reason)) << reason;
  ASSERT_TRUE(service.writeAtomic(deep + "/settings.ini.tmp-AbC123", "half", &reason)) << reason;
  EXPECT_EQ(service.removeLeftoverTemporaries(deep), 1);
  EXPECT_EQ(entriesOf(deep), (std::vector<std::string>{".garagepals.lock", "Машина 3.png.bad", "新しい.png"}));
}

}  // namespace

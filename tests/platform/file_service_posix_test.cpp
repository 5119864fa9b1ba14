// The file service: whole reads that refuse anything but a regular file without waiting on it,
// atomic writes, clearing away what killed writers left, the save-folder lock, and a service put
// in by a host, through which every file of the engine then goes.

#include "engine/platform/file_service.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>

#include "engine/engine.h"
#include "engine/media/audio_recording.h"
#include "engine/media/image_codec.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_texture.h"
#include "platform/test_support.h"
#include "tests/support/memory_files.h"

using namespace eng;
using testing_support::ErrorLog;
using testing_support::readText;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

namespace fs = std::filesystem;

struct FileServiceTest : ::testing::Test {
  ScratchDir dir;
  SystemFileService service;
  // Directory order is unspecified, so the names are sorted. Comparing the complete list lets a
  // test notice a stray temporary as well as a missing file.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileServiceTest, ReadGivesTheWholeFileAndRefusesWhatIsNotARegularFileWithoutWaiting) {
  // The length is given because the text holds a zero byte; built from the bare literal, the
  // string would end after 4 bytes.
  writeText(dir / "picture.png", std::string("\x89PNG\0\r\n", 7));
  auto bytes = service.read(dir / "picture.png", 100);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 7u);
  writeText(dir / "empty", "");
  // An empty file is a successful read of no bytes, which callers must be able to tell from a
  // failure.
  ASSERT_TRUE(service.read(dir / "empty", 100));
  EXPECT_TRUE(service.read(dir / "empty", 100)->empty());

  // A named pipe with no writer would hold a blocking open for ever; a listening socket too.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sockPath = dir / "socket.png";
  // sun_path is a small fixed array and strcpy does not check its size, so a long scratch path has
  // to stop the test here.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_directory(dir / "folder.png");
  // One byte over the limit of 100 passed to read below, so the boundary itself is tested.
  writeText(dir / "large.png", std::string(101, 'x'));
  fs::create_symlink(dir / "pipe.png", dir / "link-to-pipe.png");

  using Kind = FileError::Kind;
  // Each row pairs a path with the kind of error and a piece of the reason. A path that goes on
  // below a regular file counts as missing, and a link is judged by what it leads to.
  struct Case {
    std::string path;
    Kind kind;
    const char* mention;
  } cases[] = {
      {dir / "missing.png", Kind::missing, "No such file"},
      {dir / "picture.png/inside", Kind::missing, "Not a directory"},
      {dir / "pipe.png", Kind::notRegular, "named pipe"},
      {dir / "link-to-pipe.png", Kind::notRegular, "named pipe"},
      {sockPath, Kind::notRegular, "socket"},
      {"/dev/null", Kind::notRegular, "device"},
      {dir / "folder.png", Kind::notRegular, "directory"},
      {dir / "large.png", Kind::tooLarge, "101 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileError error;
    EXPECT_FALSE(service.read(c.path, 100, &error));
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_NE(error.reason.find(c.mention), std::string::npos) << error.reason;
    // The oversized file is the one regular file in the table. The size limit belongs to the read
    // and has no say in what kind of file it is.
    EXPECT_EQ(service.isRegularFile(c.path), c.kind == Kind::tooLarge);
  }
  EXPECT_TRUE(service.isRegularFile(dir / "picture.png"));
  ::close(sock);
}

TEST_F(FileServiceTest, AtomicWriteReplacesTheWholeFileAndAFailedOneLeavesTheOldFileAndNoTemporary) {
  std::string target = dir / "photo.png";
  // The old contents are far longer than the new ones, so a write that did not replace the whole
  // file would leave a visible tail.
  writeText(target, std::string(10000, 'o'));
  std::string reason;
  ASSERT_TRUE(service.writeAtomic(target, "new", &reason)) << reason;
  EXPECT_EQ(readText(target), "new");
  EXPECT_EQ(entries(), std::vector<std::string>{"photo.png"});
  // The result must be mode 0644. A temporary created for its owner alone, as mkstemp does, would
  // need its permissions widened before it takes the name.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // A symlink planted at the target is replaced, never written through.
  writeText(dir / "elsewhere", "keep me");
  fs::create_symlink(dir / "elsewhere", dir / "planted.png");
  ASSERT_TRUE(service.writeAtomic(dir / "planted.png", "picture", &reason)) << reason;
  EXPECT_EQ(readText(dir / "elsewhere"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "planted.png"));

  // The missing folders are not created; the reason names the folder so that a user can see which
  // part of the path is wrong.
  EXPECT_FALSE(service.writeAtomic(dir / "no/such/dir/file", "x", &reason));
  EXPECT_NE(reason.find(dir / "no/such/dir"), std::string::npos) << reason;
  // A folder where the file should be: the rename fails, and the temporary goes.
  fs::create_directory(dir / "taken");
  EXPECT_FALSE(service.writeAtomic(dir / "taken", "x", &reason));
  EXPECT_NE(reason.find(dir / "taken"), std::string::npos) << reason;
  // Two writes succeeded and two failed, and the list holds just the targets and the test's own
  // entries, so no path through the function left a temporary.
  EXPECT_EQ(entries(), (std::vector<std::string>{"elsewhere", "photo.png", "planted.png", "taken"}));
}

// What no write may go through: a named pipe (an open would wait on it for ever), a socket, a
// folder and, where the test may make one, a device node (a rename over /dev/null would replace
// the machine's /dev/null). Each is refused with its kind named, stays as it was, and a write
// leaves no temporary behind.
struct SpecialFiles {
  // Filled as the entries are made, so the loops that use it skip a kind this machine or user
  // could not create.
  std::vector<std::pair<std::string, std::string>> made;  // path, what the reason names
  int sock = -1;
  explicit SpecialFiles(const ScratchDir& dir) {
    ::mkfifo((dir / "pipe").c_str(), 0644);
    made.push_back({dir / "pipe", "named pipe"});
    sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (dir / "socket").c_str());
    if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) made.push_back({dir / "socket", "socket"});
    fs::create_directory(dir / "folder");
    made.push_back({dir / "folder", "directory"});
    // On Linux, character device 1, 3 is the null device. A node with those numbers in the scratch
    // folder puts the same kind of file at risk without touching the real one. Making it needs
    // privileges, so for an ordinary user the row is left out.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) made.push_back({dir / "null", "device"});
  }
  ~SpecialFiles() { ::close(sock); }
  // Looks at the entry itself and does not follow links, so an entry swapped for a link to
  // something similar would still show as changed.
  static fs::file_type type(const std::string& path) { return fs::symlink_status(path).type(); }
};

TEST_F(FileServiceTest, NoWriteGoesThroughADeviceAPipeASocketOrAFolder) {
  SpecialFiles special(dir);
  // Kept out of special.made because its own type is a link; the refusal has to come from the pipe
  // behind it.
  fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
  for (const auto& [path, kind] : special.made) {
    SCOPED_TRACE(path);
    const auto before = SpecialFiles::type(path);
    // outputRefusal returns the reason as text, and an empty string means the path can be written.
    // The three calls in this loop must agree on the kind they name.
    EXPECT_NE(service.outputRefusal(path).find(kind), std::string::npos) << service.outputRefusal(path);
    std::string reason;
    EXPECT_FALSE(service.writeAtomic(path, "bytes", &reason));
    EXPECT_NE(reason.find(kind), std::string::npos) << reason;
    EXPECT_FALSE(service.openOutput(path, &reason));
    EXPECT_NE(reason.find(kind), std::string::npos) << reason;
    // A rename over the path would succeed for a pipe or a device and leave a regular file there,
    // which this comparison would catch.
    EXPECT_EQ(SpecialFiles::type(path), before);
  }
  // Where a link leads is what an output would write through.
  EXPECT_NE(service.outputRefusal(dir / "link-to-pipe").find("named pipe"), std::string::npos);
  EXPECT_FALSE(service.openOutput(dir / "link-to-pipe"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  // A free name, or a regular file, can be written; a missing folder is named.
  EXPECT_EQ(service.outputRefusal(dir / "free.txt"), "");
  writeText(dir / "old.txt", "old");
  EXPECT_EQ(service.outputRefusal(dir / "old.txt"), "");
  // The reason names the absent folder, not just the file that was asked for.
  EXPECT_NE(service.outputRefusal(dir / "nowhere/free.txt").find(dir / "nowhere"), std::string::npos);
  for (const auto& name : entries()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

TEST_F(FileServiceTest, AnOutputFileStartsEmptyAndEveryWriteAndTheCloseAreChecked) {
  // Longer than what is written later, so old bytes would remain visible if opening did not empty
  // the file.
  writeText(dir / "log.txt", std::string(5000, 'o'));
  std::string reason;
  auto out = service.openOutput(dir / "log.txt", &reason);
  ASSERT_TRUE(out) << reason;
  EXPECT_TRUE(out->write("one\n", &reason)) << reason;
  EXPECT_TRUE(out->write("two\n", &reason)) << reason;
  // Read back while the output is still open: text held in a buffer until close would be missing
  // here, and would be lost if the process died.
  EXPECT_EQ(readText(dir / "log.txt"), "one\ntwo\n") << "each write is there at once";
  EXPECT_TRUE(out->close(&reason)) << reason;
  // After close the write must report failure, and the file must keep its two lines.
  EXPECT_FALSE(out->write("three\n", &reason));
  EXPECT_EQ(readText(dir / "log.txt"), "one\ntwo\n");

  // Past the file size limit (with SIGXFSZ ignored, as the game does) the write says so.
  pid_t child = fork();
  if (child == 0) {
    // SIGXFSZ kills a process by default. Ignored, it lets the write fail with an error the
    // service can report. The child process keeps both this setting and the limit away from the
    // other tests.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto big = SystemFileService().openOutput(dir / "big.txt");
    std::string why;
    // The limit is 1024 bytes and the write is 4096, so the system may take the first part before
    // it refuses. A short write therefore must not pass for success.
    bool refused = big && !big->write(std::string(4096, 'x'), &why) && why.find("too large") != std::string::npos;
    // _exit leaves at once, without running exit handlers or flushing buffers copied from the
    // parent.
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileServiceTest, AFileRenamedToANewNameNeverReplacesAnother) {
  // Numbering starts at 2 for the second name: name(0) ends in .bad, name(1) in .bad.2 and name(2)
  // in .bad.3.
  auto name = [&](int k) { return dir / ("settings.ini.bad" + (k ? "." + std::to_string(k + 1) : std::string())); };
  std::string reason;
  // Each round finds the names of the earlier rounds taken and has to move on to the next one,
  // returning the name it used.
  for (int i = 0; i < 3; ++i) {
    writeText(dir / "settings.ini", "damage " + std::to_string(i));
    EXPECT_EQ(service.renameToNew(dir / "settings.ini", name, &reason), name(i)) << reason;
  }
  EXPECT_EQ(readText(name(0)), "damage 0");
  EXPECT_EQ(readText(name(2)), "damage 2");
  writeText(dir / "settings.ini", "damage 3");
  // With at most 3 names to try, 0 to 2 are all taken. The empty result means nothing was moved,
  // so the damaged file is still there for the caller to deal with.
  EXPECT_EQ(service.renameToNew(dir / "settings.ini", name, &reason, 3), "");
  EXPECT_NE(reason.find("taken"), std::string::npos) << reason;
  EXPECT_EQ(readText(dir / "settings.ini"), "damage 3") << "left where it was";
}

// The flushes that make a write crash-safe, watched through the service's seam: the temporary's
// bytes go to disk while the target still holds its old contents, then the folder once the
// target holds the new ones. A flush the system refuses fails the write, leaving the old file
// and no temporary.
TEST_F(FileServiceTest, AWriteFlushesItsTemporaryBeforeTheRenameAndTheFolderAfterIt) {
  // Passes each flush on to the real service after noting what the target held at that moment. The
  // contents give away the order: old bytes mean the rename has not happened yet, new bytes mean
  // it has.
  struct Watched : SystemFileService {
    std::string target, folder;
    std::vector<std::string> steps;
    bool refuse = false;
    bool flushFile(const std::string& temporary, std::intptr_t file) override {
      // rfind with position 0 is a test for a prefix. The temporary must start with the target's
      // full path, which puts it in the same folder, where a rename does not cross file systems.
      const bool beside = temporary.rfind(target + std::string(kTemporarySuffix), 0) == 0;
      steps.push_back(std::string(beside ? "its temporary" : temporary) + " flushed, the target holds \"" +
                      readText(target) + "\"");
      // When refusing, the real flush is skipped and false is returned, as if the disk had
      // reported an error.
      return !refuse && SystemFileService::flushFile(temporary, file);
    }
    bool flushFolder(const std::string& dir, std::string* reason) override {
      steps.push_back(std::string(dir == folder ? "its folder" : dir) + " flushed, the target holds \"" +
                      readText(target) + "\"");
      return SystemFileService::flushFolder(dir, reason);
    }
  } watched;
  watched.target = dir / "settings.ini";
  // Cut before the last slash, because flushFolder's argument is compared as plain text and a
  // trailing slash would not match.
  watched.folder = watched.target.substr(0, watched.target.rfind('/'));
  const std::string bytes = "new";
  const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  struct Case {
    const char* what;
    std::function<bool()> write;
  } cases[] = {
      {"writeAtomic", [&] { return watched.writeAtomic(watched.target, bytes); }},
      {"writeNew", [&] { return watched.writeNew([&](int) { return watched.target; }, span) == watched.target; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // writeNew needs its name to be free, so the target is removed for both cases and only
    // writeAtomic gets an old file to replace.
    fs::remove(watched.target);
    if (std::string(c.what) == "writeAtomic") writeText(watched.target, "old");
    // Taken with the same readText that the recorder uses, so the expected text also fits the case
    // where there is no old file.
    const std::string before = readText(watched.target);
    watched.steps.clear();
    ASSERT_TRUE(c.write());
    // The whole list is compared, so an extra flush, a missing one or a swapped pair fails. For
    // writeAtomic the temporary's step must show "old" and the folder's step "new".
    EXPECT_EQ(watched.steps, (std::vector<std::string>{"its temporary flushed, the target holds \"" + before + "\"",
                                                        "its folder flushed, the target holds \"new\""}));
  }

  writeText(watched.target, "old");
  // From here on the temporary's flush fails, which must stop the write before the rename.
  watched.refuse = true;
  std::string reason;
  EXPECT_FALSE(watched.writeAtomic(watched.target, bytes, &reason));
  EXPECT_NE(reason.find("cannot write"), std::string::npos) << reason;
  EXPECT_EQ(readText(watched.target), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"settings.ini"}) << "no temporary is left";
}

TEST_F(FileServiceTest, NewFilesNeverReplaceOldOnes) {
  // name(0) is car.png, name(1) is car (2).png and name(2) is car (3).png. The service asks for
  // names in this order until one is free.
  auto name = [&](int k) { return dir / ("car" + (k ? " (" + std::to_string(k + 1) + ")" : std::string()) + ".png"); };
  const std::string first = "first", second = "second";
  std::string reason;
  // The span only points into the string, so the strings must be named variables that outlive the
  // call.
  auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  EXPECT_EQ(service.writeNew(name, bytes(first), &reason), dir / "car.png") << reason;
  EXPECT_EQ(service.writeNew(name, bytes(second), &reason), dir / "car (2).png") << reason;
  EXPECT_EQ(service.writeNew(name, bytes(second), &reason), dir / "car (3).png") << reason;
  EXPECT_EQ(readText(dir / "car.png"), "first");
  EXPECT_EQ(readText(dir / "car (2).png"), "second");
  // All three names allowed by the limit exist, so nothing is written and the result is empty.
  EXPECT_EQ(service.writeNew(name, bytes(first), &reason, 3), "");
  EXPECT_NE(reason.find("taken"), std::string::npos) << reason;
  // A space sorts before a dot, which is why the numbered names come ahead of car.png.
  EXPECT_EQ(entries(), (std::vector<std::string>{"car (2).png", "car (3).png", "car.png"})) << "no temporary is left";
  // This callback offers the same path for every number. The absent folder has to be reported as
  // the cause, not mistaken for a taken name.
  EXPECT_EQ(service.writeNew([&](int) { return dir / "missing/x.png"; }, bytes(first), &reason), "");
  EXPECT_NE(reason.find("missing"), std::string::npos) << reason;
}

TEST_F(FileServiceTest, LeftoverTemporariesGoForOneFileOrAllAndNothingElseDoes) {
  // A leftover is a target's name, then .tmp- and exactly six characters. Two names fit. The
  // others miss by one detail each: two characters, seven characters, or no target name in front.
  for (const char* name : {"settings.ini.tmp-AbC123", "Photo_Car.png.tmp-x9Y8z7", "Photo_Car.png.tmp-12",
                           "notes.tmp-abcdefg", ".tmp-abcdef", "settings.ini", "Photo_Car.png"})
    writeText(dir / name, "x");
  // The name fits the pattern, but it is a folder and must stay.
  fs::create_directory(dir / "folder.tmp-abcdef");
  // Given a target name, the sweep takes only that file's leftovers and returns how many went;
  // without one, the next call takes the other match.
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path(), "settings.ini"), 1);
  EXPECT_TRUE(fs::exists(dir / "Photo_Car.png.tmp-x9Y8z7"));
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path()), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{".tmp-abcdef", "Photo_Car.png", "Photo_Car.png.tmp-12",
                                                 "folder.tmp-abcdef", "notes.tmp-abcdefg", "settings.ini"}));
}

// A folder shared with other games (the Pictures folder): only the temporaries of the names a
// caller owns go, and never one that a writer still holds.
TEST_F(FileServiceTest, LeftoverTemporariesGoOnlyForTheOwnersNamesAndNeverWhileBeingWritten) {
  for (const char* name : {"2026-01-02 10.15 car 3.png.tmp-AbC123", "2026-01-02 10.15 car 3.png.tmp-Being1",
                           "holiday.png.tmp-AbC123", "2026-01-02 10.15 car 3.png"})
    writeText(dir / name, "x");
  // Plays the part of a writer at work: the exclusive lock marks the temporary as in use. flock
  // belongs to the open file, so it also holds against another open of the same file in this
  // process.
  int writer = ::open((dir / "2026-01-02 10.15 car 3.png.tmp-Being1").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Accepts the car pictures and turns down holiday.png, whose leftover stays through both sweeps
  // although its suffix fits.
  auto ours = [](std::string_view target) { return target.find(" car ") != std::string_view::npos; };
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path(), ours), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2026-01-02 10.15 car 3.png", "2026-01-02 10.15 car 3.png.tmp-Being1",
                                                 "holiday.png.tmp-AbC123"}));
  ::close(writer);
  // Closing the descriptor dropped the lock, so the same call now removes the file it had to spare
  // before.
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path(), ours), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2026-01-02 10.15 car 3.png", "holiday.png.tmp-AbC123"}));
}

// A lock file that cannot be locked stops the claim, and says it is not the folder's fault:
// going on without the lock would let a second game write there too.
TEST_F(FileServiceTest, ALockFileThatIsNotARegularFileRefusesTheClaimAndNamesIt) {
  using Failure = FileService::LockFailure;
  const std::string lockName(SystemFileService::kLockFileName);
  struct Case {
    const char* what;
    // Puts the obstacle at the exact path where the service keeps its lock file. A link is refused
    // even if it leads to a regular file, because the lock would then be taken on a file somewhere
    // else.
    std::function<void(const std::string&)> make;
    const char* mention;
  } cases[] = {
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "directory"},
      {"named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "named pipe"},
      {"link to a file",
       [&](const std::string& p) {
         writeText(dir / "elsewhere", "");
         fs::create_symlink(dir / "elsewhere", p);
       },
       "link"},
      {"dangling link", [&](const std::string& p) { fs::create_symlink(dir / "nothing-here", p); }, "link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so that one obstacle cannot influence the next.
    const std::string folder = dir / c.what;
    fs::create_directories(folder);
    const std::string lockFile = folder + "/" + lockName;
    c.make(lockFile);
    const auto before = fs::symlink_status(lockFile).type();
    Failure failure = Failure::none;
    std::string reason;
    EXPECT_FALSE(service.lockFolder(folder, &failure, &reason));
    EXPECT_EQ(failure, Failure::lockFileUnusable);
    EXPECT_NE(reason.find(lockFile), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.mention), std::string::npos) << reason;
    // The refused claim must not clear the obstacle away or put a lock file in its place.
    EXPECT_EQ(fs::symlink_status(lockFile).type(), before);
  }
}

TEST_F(FileServiceTest, AFolderLockIsHeldAgainstEveryOtherClaimUntilItGoes) {
  using Failure = FileService::LockFailure;
  // Starts with a wrong value on purpose, so the check for none shows that a successful claim sets
  // it.
  Failure failure = Failure::heldElsewhere;
  std::string reason;
  // Neither folder exists yet; the claim creates both levels.
  auto lock = service.lockFolder(dir / "save/deeper", &failure, &reason);
  ASSERT_TRUE(lock) << reason;
  EXPECT_EQ(failure, Failure::none);

  // Another process cannot have it, and is told who holds it.
  pid_t child = fork();
  if (child == 0) {
    Failure held = Failure::none;
    std::string why;
    auto second = SystemFileService().lockFolder(dir / "save/deeper", &held, &why);
    // The parent holds the lock, so its process id has to appear in the reason. The outcome
    // travels back as the exit code, since a failed expectation in the child would not reach the
    // parent's test run.
    _exit(!second && held == Failure::heldElsewhere && why.find(std::to_string(getppid())) != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Nor can a second claim in this process.
  EXPECT_FALSE(service.lockFolder(dir / "save/deeper", &failure, &reason));
  // The first lock object is still alive here, so the process's own second claim is turned away
  // like a stranger's.
  EXPECT_EQ(failure, Failure::heldElsewhere);
  EXPECT_NE(reason.find("another game"), std::string::npos) << reason;

  // The lock lasts as long as its object. The claim on the next line succeeds, and is given up
  // again when that statement ends.
  lock.reset();
  EXPECT_TRUE(service.lockFolder(dir / "save/deeper", &failure, &reason)) << reason;

  // A folder that cannot exist is not "held elsewhere".
  writeText(dir / "plain", "a file");
  // A regular file stands where a parent folder is needed, so the folder cannot be made. Callers
  // rely on the different code to avoid telling the user that another game is running.
  EXPECT_FALSE(service.lockFolder(dir / "plain/save", &failure, &reason));
  EXPECT_EQ(failure, Failure::folderUnusable);
}

using testing_support::MemoryFiles;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// With another service in place the engine reads its pictures, particle files, sounds and
// settings, and writes its settings and saved pictures, through it alone: the folders it is
// given do not exist on disk at all.
TEST(FileServiceSeam, EveryFileOfTheEngineGoesThroughTheServiceAHostPutsInPlace) {
  auto memory = std::make_shared<MemoryFiles>();
  const std::string assets = "/nowhere-on-disk/assets/", save = "/nowhere-on-disk/save/";
  Image red(2, 1);
  // Exactly 4 bytes are copied for each pixel, so the zero bytes inside the literal do not cut it
  // short.
  for (int x = 0; x < 2; ++x) std::memcpy(red.row(0) + x * 4, "\xff\x00\x00\xff", 4);
  memory->files[assets + "red.png"] = encodePng(red);
  memory->files[assets + "spark.plist"] = bytesOf(
      "<plist version=\"1.0\"><dict><key>maxParticles</key><real>5</real>"
      "<key>particleLifespan</key><real>1</real><key>textureFileName</key><string>red.png</string></dict></plist>");
  memory->files[assets + "Tap.mp3"] = {0xff, 0xfb, 0x90, 0x64, 0, 0, 0, 0};
  memory->files[save + "settings.ini"] = bytesOf(SettingsStore::render({{"isMusicOn", true}}));
  // Must come before the engine is built, because the stored setting is expected right after
  // construction. The earlier service is kept so it can be put back for the tests that follow.
  auto previous = setFileService(memory);
  ErrorLog errors;
  {
    // The engine lives in a block of its own, so it is gone before the old service returns, and
    // whatever it writes on the way out still lands in memory.
    EngineOptions o;
    o.assetDir = assets;
    o.writableDir = save;
    Engine engine(std::move(o));
    EXPECT_TRUE(engine.settings().getBool("isMusicOn"));
    engine.settings().setInt("count", 3);

    auto texture = engine.textures().addImage("red.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->at(1, 0), (Image::Pixel{255, 0, 0, 255}));
    auto particles = ParticleSystem::create("spark.plist");
    // The same texture object is expected, not an equal copy: the particle file names red.png,
    // which the cache already holds.
    EXPECT_EQ(particles->texture(), texture);
    EXPECT_NE(engine.audio().playEffect(engine.paths().fullPathForFilename("Tap.mp3")), 0u);
    // The absent file is the one error this test expects; it is counted after the engine has gone.
    EXPECT_EQ(engine.audio().playEffect(engine.paths().fullPathForFilename("Missing.mp3")), 0u);

    auto canvas = RenderTexture::create(4, 3);
    // Only a bare name is given, so the picture must end up under the writable folder, where it is
    // looked up below.
    EXPECT_TRUE(canvas->saveToFile("Photo_Car.png", true));
  }
  setFileService(previous);
  EXPECT_EQ(errors.count(), 1u) << errors.joined();  // Missing.mp3
  EXPECT_FALSE(fs::exists("/nowhere-on-disk"));
  auto settings = SettingsStore::parse(std::string(memory->files[save + "settings.ini"].begin(),
                                                   memory->files[save + "settings.ini"].end()));
  ASSERT_TRUE(settings);
  // The value was set on a live engine and is read back from the stored bytes, so it shows that
  // the settings were really written out.
  EXPECT_EQ(std::get<int>(settings->at("count")), 3);
  // Decoding the saved bytes proves that a complete PNG arrived, with the canvas's width of 4.
  auto photo = loadPngFromMemory(memory->files[save + "Photo_Car.png"].data(),
                                 memory->files[save + "Photo_Car.png"].size(), "photo");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 4);
  for (const char* name : {"red.png", "spark.plist", "Tap.mp3"})
    EXPECT_NE(std::find(memory->reads.begin(), memory->reads.end(), assets + name), memory->reads.end()) << name;
}

}  // namespace

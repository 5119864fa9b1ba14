// The file service: whole reads that refuse anything but a regular file without waiting on it,
// atomic writes, clearing away what killed writers left, the save-folder lock, and a service put
// in by a host, through which every file of the engine then goes.

#include "engine/platform/file_service.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/engine.h"
#include "engine/media/audio_recording.h"
#include "engine/media/image_codec.h"
#include "engine/media/particle_system.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/render/render_texture.h"
#include "platform/test_support.h"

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
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileServiceTest, ReadGivesTheWholeFileAndRefusesWhatIsNotARegularFileWithoutWaiting) {
  writeText(dir / "picture.png", std::string("\x89PNG\0\r\n", 7));
  auto bytes = service.read(dir / "picture.png", 100);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 7u);
  writeText(dir / "empty", "");
  ASSERT_TRUE(service.read(dir / "empty", 100));
  EXPECT_TRUE(service.read(dir / "empty", 100)->empty());

  // A named pipe with no writer would hold a blocking open for ever; a listening socket too.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sockPath = dir / "socket.png";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_directory(dir / "folder.png");
  writeText(dir / "large.png", std::string(101, 'x'));
  fs::create_symlink(dir / "pipe.png", dir / "link-to-pipe.png");

  using Kind = FileError::Kind;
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
    EXPECT_EQ(service.isRegularFile(c.path), c.kind == Kind::tooLarge);
  }
  EXPECT_TRUE(service.isRegularFile(dir / "picture.png"));
  ::close(sock);
}

TEST_F(FileServiceTest, AtomicWriteReplacesTheWholeFileAndAFailedOneLeavesTheOldFileAndNoTemporary) {
  std::string target = dir / "photo.png";
  writeText(target, std::string(10000, 'o'));
  std::string reason;
  ASSERT_TRUE(service.writeAtomic(target, "new", &reason)) << reason;
  EXPECT_EQ(readText(target), "new");
  EXPECT_EQ(entries(), std::vector<std::string>{"photo.png"});
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // A symlink planted at the target is replaced, never written through.
  writeText(dir / "elsewhere", "keep me");
  fs::create_symlink(dir / "elsewhere", dir / "planted.png");
  ASSERT_TRUE(service.writeAtomic(dir / "planted.png", "picture", &reason)) << reason;
  EXPECT_EQ(readText(dir / "elsewhere"), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir / "planted.png"));

  EXPECT_FALSE(service.writeAtomic(dir / "no/such/dir/file", "x", &reason));
  EXPECT_NE(reason.find(dir / "no/such/dir"), std::string::npos) << reason;
  // A folder where the file should be: the rename fails, and the temporary goes.
  fs::create_directory(dir / "taken");
  EXPECT_FALSE(service.writeAtomic(dir / "taken", "x", &reason));
  EXPECT_NE(reason.find(dir / "taken"), std::string::npos) << reason;
  EXPECT_EQ(entries(), (std::vector<std::string>{"elsewhere", "photo.png", "planted.png", "taken"}));
}

TEST_F(FileServiceTest, NewFilesNeverReplaceOldOnes) {
  auto name = [&](int k) { return dir / ("car" + (k ? " (" + std::to_string(k + 1) + ")" : std::string()) + ".png"); };
  const std::string first = "first", second = "second";
  std::string reason;
  auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
  EXPECT_EQ(service.writeNew(name, bytes(first), &reason), dir / "car.png") << reason;
  EXPECT_EQ(service.writeNew(name, bytes(second), &reason), dir / "car (2).png") << reason;
  EXPECT_EQ(service.writeNew(name, bytes(second), &reason), dir / "car (3).png") << reason;
  EXPECT_EQ(readText(dir / "car.png"), "first");
  EXPECT_EQ(readText(dir / "car (2).png"), "second");
  EXPECT_EQ(service.writeNew(name, bytes(first), &reason, 3), "");
  EXPECT_NE(reason.find("taken"), std::string::npos) << reason;
  EXPECT_EQ(entries(), (std::vector<std::string>{"car (2).png", "car (3).png", "car.png"})) << "no temporary is left";
  EXPECT_EQ(service.writeNew([&](int) { return dir / "missing/x.png"; }, bytes(first), &reason), "");
  EXPECT_NE(reason.find("missing"), std::string::npos) << reason;
}

TEST_F(FileServiceTest, LeftoverTemporariesGoForOneFileOrAllAndNothingElseDoes) {
  for (const char* name : {"settings.ini.tmp-AbC123", "Photo_Car.png.tmp-x9Y8z7", "Photo_Car.png.tmp-12",
                           "notes.tmp-abcdefg", ".tmp-abcdef", "settings.ini", "Photo_Car.png"})
    writeText(dir / name, "x");
  fs::create_directory(dir / "folder.tmp-abcdef");
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path(), "settings.ini"), 1);
  EXPECT_TRUE(fs::exists(dir / "Photo_Car.png.tmp-x9Y8z7"));
  EXPECT_EQ(service.removeLeftoverTemporaries(dir.path()), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{".tmp-abcdef", "Photo_Car.png", "Photo_Car.png.tmp-12",
                                                 "folder.tmp-abcdef", "notes.tmp-abcdefg", "settings.ini"}));
}

TEST_F(FileServiceTest, AFolderLockIsHeldAgainstEveryOtherClaimUntilItGoes) {
  bool elsewhere = true;
  std::string reason;
  auto lock = service.lockFolder(dir / "save/deeper", &elsewhere, &reason);
  ASSERT_TRUE(lock) << reason;
  EXPECT_FALSE(elsewhere);

  // Another process cannot have it, and is told who holds it.
  pid_t child = fork();
  if (child == 0) {
    bool held = false;
    std::string why;
    auto second = SystemFileService().lockFolder(dir / "save/deeper", &held, &why);
    _exit(!second && held && why.find(std::to_string(getppid())) != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Nor can a second claim in this process.
  EXPECT_FALSE(service.lockFolder(dir / "save/deeper", &elsewhere, &reason));
  EXPECT_TRUE(elsewhere);
  EXPECT_NE(reason.find("another game"), std::string::npos) << reason;

  lock.reset();
  EXPECT_TRUE(service.lockFolder(dir / "save/deeper", &elsewhere, &reason)) << reason;

  // A folder that cannot exist is not "held elsewhere".
  writeText(dir / "plain", "a file");
  EXPECT_FALSE(service.lockFolder(dir / "plain/save", &elsewhere, &reason));
  EXPECT_FALSE(elsewhere);
}

// Files kept in memory, as a browser's packed file system and its storage keep them.
class MemoryFiles : public FileService {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> reads, writes;

  std::optional<std::vector<std::uint8_t>> read(const std::string& path, std::size_t maxBytes,
                                                FileError* error) override {
    std::lock_guard lock(mutex_);
    reads.push_back(path);
    auto it = files.find(path);
    if (it == files.end() || it->second.size() > maxBytes) {
      if (error) *error = {it == files.end() ? FileError::Kind::missing : FileError::Kind::tooLarge, "not kept"};
      return std::nullopt;
    }
    return it->second;
  }
  bool isRegularFile(const std::string& path) override { return files.count(path) > 0; }
  bool prepareFolder(const std::string&, std::string*) override { return true; }
  using FileService::writeAtomic;
  bool writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string*) override {
    writes.push_back(path);
    files[path].assign(bytes.begin(), bytes.end());
    return true;
  }
  bool rename(const std::string& from, const std::string& to, std::string*) override {
    files[to] = files[from];
    files.erase(from);
    return true;
  }
  int removeLeftoverTemporaries(const std::string&, std::string_view) override { return 0; }
  std::unique_ptr<FolderLock> lockFolder(const std::string&, bool*, std::string*) override {
    return std::make_unique<FolderLock>();
  }

 private:
  std::mutex mutex_;
};

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// With another service in place the engine reads its pictures, particle files, sounds and
// settings, and writes its settings and saved pictures, through it alone: the folders it is
// given do not exist on disk at all.
TEST(FileServiceSeam, EveryFileOfTheEngineGoesThroughTheServiceAHostPutsInPlace) {
  auto memory = std::make_shared<MemoryFiles>();
  const std::string assets = "/nowhere-on-disk/assets/", save = "/nowhere-on-disk/save/";
  Image red(2, 1);
  for (int x = 0; x < 2; ++x) std::memcpy(red.row(0) + x * 4, "\xff\x00\x00\xff", 4);
  memory->files[assets + "red.png"] = encodePng(red);
  memory->files[assets + "spark.plist"] = bytesOf(
      "<plist version=\"1.0\"><dict><key>maxParticles</key><real>5</real>"
      "<key>particleLifespan</key><real>1</real><key>textureFileName</key><string>red.png</string></dict></plist>");
  memory->files[assets + "Tap.mp3"] = {0xff, 0xfb, 0x90, 0x64, 0, 0, 0, 0};
  memory->files[save + "settings.ini"] = bytesOf(SettingsStore::render({{"isMusicOn", true}}));
  auto previous = setFileService(memory);
  ErrorLog errors;
  {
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
    EXPECT_EQ(particles->texture(), texture);
    EXPECT_NE(engine.audio().playEffect(engine.paths().fullPathForFilename("Tap.mp3")), 0u);
    EXPECT_EQ(engine.audio().playEffect(engine.paths().fullPathForFilename("Missing.mp3")), 0u);

    auto canvas = RenderTexture::create(4, 3);
    EXPECT_TRUE(canvas->saveToFile("Photo_Car.png", true));
  }
  setFileService(previous);
  EXPECT_EQ(errors.count(), 1u) << errors.joined();  // Missing.mp3
  EXPECT_FALSE(fs::exists("/nowhere-on-disk"));
  auto settings = SettingsStore::parse(std::string(memory->files[save + "settings.ini"].begin(),
                                                   memory->files[save + "settings.ini"].end()));
  ASSERT_TRUE(settings);
  EXPECT_EQ(std::get<int>(settings->at("count")), 3);
  auto photo = loadPngFromMemory(memory->files[save + "Photo_Car.png"].data(),
                                 memory->files[save + "Photo_Car.png"].size(), "photo");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 4);
  for (const char* name : {"red.png", "spark.plist", "Tap.mp3"})
    EXPECT_NE(std::find(memory->reads.begin(), memory->reads.end(), assets + name), memory->reads.end()) << name;
}

}  // namespace

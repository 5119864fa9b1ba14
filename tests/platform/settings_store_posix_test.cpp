// A settings writer killed with SIGKILL at random moments, in a forked child: POSIX's own way to
// cut a write short.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/platform/settings_store.h"
#include "platform/test_support.h"

namespace fs = std::filesystem;
using eng::SettingsStore;
using testing_support::ErrorLog;
using testing_support::ScratchDir;

namespace {

struct KilledWriterTest : ::testing::Test {
  ScratchDir dir;
  ErrorLog errors;
  std::string file = dir / "settings.txt";
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".tmp-") != std::string::npos) names.push_back(e.path().string());
    return names;
  }
};

// A writer killed at any moment leaves either the old file or the new one: never a file that
// fails to read, never a lost value that had been written before.
TEST_F(KilledWriterTest, WriterKilledAtRandomMomentsNeverLeavesAnUnreadableFile) {
  std::mt19937 rng(20240601);
  int lastSeen = 0;
  int killedMidway = 0;
  const std::string padding(2000, 'x');  // longer writes widen the window for a badly timed kill
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SettingsStore store(file);
      int start = store.getInt("counter");
      for (int i = 1; i <= 200; ++i) {
        store.setString("padding", padding + std::to_string(i));
        store.setInt("counter", start + i);
      }
      _exit(0);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 150000)(rng));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    errors.messages.clear();
    SettingsStore store(file);
    EXPECT_EQ(errors.count(), 0u) << errors.joined();
    EXPECT_FALSE(fs::exists(file + ".bad"));
    int counter = store.getInt("counter");
    EXPECT_GE(counter, lastSeen);
    if (counter - lastSeen < 200) ++killedMidway;
    lastSeen = counter;
    // Loading also clears away any temporary file the killed writer left behind.
    EXPECT_TRUE(leftovers().empty());
  }
  EXPECT_GT(lastSeen, 0);
  EXPECT_GT(killedMidway, 0);  // the kills did land while the writer was busy
}

}  // namespace

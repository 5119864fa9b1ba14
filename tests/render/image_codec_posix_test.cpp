// PNG saves and loads cut short the POSIX way: a file-size limit that stops a write half-way, and
// an address-space limit in a forked child that leaves no memory for a picture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/media/image_codec.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

TEST_F(CodecTest, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryFile) {
  Image old = mixedAlphaPicture();
  ASSERT_TRUE(savePng(old, dir + "Photo_Car.png"));
  auto oldBytes = readBytes(dir + "Photo_Car.png");

  // A file-size limit makes the write of the (much larger) new picture fail half-way.
  Image noisy = makeImage(300, 300, [](int x, int y) {
    uint8_t v = static_cast<uint8_t>((x * 7919 + y * 104729) ^ (x * y));
    return Px{v, v, v, 255};
  });
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = savePng(noisy, dir + "Photo_Car.png");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.last().find(dir + "Photo_Car.png"), std::string::npos) << errors.last();
  EXPECT_EQ(readBytes(dir + "Photo_Car.png"), oldBytes);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

// Out of memory while a picture is set aside is one message and a missing picture, not an abort.
// (The address sanitizer reserves more address space than any limit here leaves, so its build
// skips this.)
TEST_F(CodecTest, RunningOutOfMemoryForAPictureIsOneMessageAndNoPicture) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
#else
  auto png = encodePng(Image(4096, 4096));  // 64 MB of pixels, a few kilobytes of file
  ASSERT_FALSE(png.empty());
  pid_t child = fork();
  if (child == 0) {
    struct rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + (32u << 20);
    setrlimit(RLIMIT_AS, &limit);
    // Memory the earlier tests let go of stays in the heap and could hold the picture without any
    // new address space: the child takes it all, and what the limit leaves, then gives back a
    // little for the decoder's own small needs.
    std::vector<void*> taken;
    taken.reserve(1 << 16);
    while (taken.size() < taken.capacity())
      if (void* p = std::malloc(1 << 20)) taken.push_back(p);
      else break;
    for (int i = 0; i < 4 && !taken.empty(); ++i) {
      std::free(taken.back());
      taken.pop_back();
    }
    auto img = loadPngFromMemory(png.data(), png.size(), "too-big-for-now.png");
    bool named = errors.count() == 1 && errors.last().find("too-big-for-now.png") != std::string::npos &&
                 errors.last().find("out of memory") != std::string::npos;
    _exit(!img && named ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace

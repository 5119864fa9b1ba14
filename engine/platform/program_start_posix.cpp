#include "engine/platform/program_start.h"

#include <csignal>

namespace eng {

std::vector<std::string> startProgram(int argc, char** argv) {
  // A write past the file size limit (ulimit -f) would kill the game with SIGXFSZ; ignored, the
  // write fails with EFBIG instead, and a save that fails is reported like any other.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace eng

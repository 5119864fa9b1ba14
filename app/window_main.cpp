// The windowed game: the SDL host, the real audio device, the host's own dialogs.

#include <iostream>

#include "app/command_line.h"

int runWindow(const game::CommandLine& options, const std::string& assetDir) {
  (void)options;
  (void)assetDir;
  std::cerr << "garagepals: the window is not ready yet; run with --headless\n";
  return 1;
}

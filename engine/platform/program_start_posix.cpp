#include "engine/platform/program_start.h"

namespace eng {

std::vector<std::string> startProgram(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace eng

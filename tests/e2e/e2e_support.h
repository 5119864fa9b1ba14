#pragma once
// Running the real executable headless and reading its event log.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/support/run_command.h"

namespace e2e {

namespace fs = std::filesystem;

struct Event {
  std::string line;
  std::string type() const { return field("type"); }
  double t() const { return std::stod(raw("t")); }
  // A field's raw JSON text (numbers, true/false) or a string's contents.
  std::string raw(const std::string& key) const {
    auto k = line.find("\"" + key + "\":");
    if (k == std::string::npos) return "";
    auto v = k + key.size() + 3;
    if (line[v] == '"') {
      std::string out;
      for (std::size_t i = v + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;  // an escaped character stands as itself
        out += line[i];
      }
      return out;
    }
    auto end = line.find_first_of(",}", v);
    return line.substr(v, end - v);
  }
  std::string field(const std::string& key) const { return raw(key); }
};

inline std::vector<Event> readEvents(const fs::path& p) {
  std::vector<Event> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back({line});
  return out;
}

using Outcome = gp::test::CommandResult;

inline Outcome runGame(const std::string& args) {
  std::string cmd = std::string(GP_TEST_BINARY_DIR) + "/garagepals --headless " + args + " 2>&1";
  return gp::test::runCommand(cmd);
}

// A fresh folder for one test's files; it is removed afterwards unless the test failed, so a
// failure leaves its script, events and pictures to look at.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(fs::temp_directory_path() / ("gp-e2e-" + std::to_string(::getpid()) + "-" + name)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  operator const fs::path&() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  std::string string() const { return path_.string(); }

 private:
  fs::path path_;
};

}  // namespace e2e

#pragma once
// Running the real executable headless and reading its event log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/test_system.h"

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

// The events of one whole visit from the splash screen back to car selection: every screen in
// order, and the key sounds of each station (its next button shows only once its tasks are done).
inline void expectWholeVisit(const std::vector<Event>& events) {
  std::vector<std::string> scenes;
  std::map<std::string, int> played;
  for (auto& e : events) {
    if (e.type() == "scene") scenes.push_back(e.field("name"));
    if (e.type() == "effect") played[e.field("file")]++;
  }
  const std::vector<std::string> expected = {"SplashScreen", "Main_Scrren", "Loading_Screen", "Level_Screen",
                                             "Level_1", "Level_2", "Level_3", "Level_4", "Level_5",
                                             "Loading_Screen", "Level_Screen"};
  EXPECT_EQ(scenes, expected);
  EXPECT_EQ(played["tire_crash.mp3"], 5);
  EXPECT_EQ(played["hammer.mp3"], 8);
  EXPECT_GE(played["towel.mp3"], 1);
  EXPECT_GE(played["sponge_roller.mp3"], 1);
  EXPECT_EQ(played["Air_Pumping.mp3"], 2);
  EXPECT_EQ(played["GasPumpFill.mp3"], 1);
  EXPECT_GE(played["Spray.mp3"], 1);
  EXPECT_EQ(played["x-ray.mp3"], 1);
  EXPECT_EQ(played["cheer.mp3"], 3);  // stations 2, 3 and 5
}

// Pixels of a picture in rows first to last (from the top) that are opaque and of colour c, give
// or take a little.
template <class Image, class Colour>
int pixelsOfColour(const Image& img, Colour c, int first, int last) {
  int n = 0;
  for (int y = std::max(first, 0); y <= std::min(last, img.height - 1); ++y)
    for (int x = 0; x < img.width; ++x) {
      const auto* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      n += p[3] > 240 && std::abs(p[0] - c.r) < 12 && std::abs(p[1] - c.g) < 12 && std::abs(p[2] - c.b) < 12;
    }
  return n;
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
      : path_(fs::temp_directory_path() / ("gp-e2e-" + std::to_string(testing_support::processId()) + "-" + name)) {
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

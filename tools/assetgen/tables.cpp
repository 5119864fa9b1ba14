/*
 * Converts the game's car rows and paint colours into the generator's own types, holds the sound
 * length limits, and expands the asset list into file names. The three tables are function-local
 * statics, built on first call and then shared by reference. car() checks its number before
 * indexing cars(), while readAssetList() keeps no state between calls.
 */
#include "tables.hpp"

#include <fstream>
#include <stdexcept>

namespace ag {

namespace {

Rgb rgb(eng::Color3B c) { return {c.r, c.g, c.b}; }

}  // namespace

CarTable carTableOf(const gamedata::CarData& c) {
  // Filled by position, so the order must follow CarTable's fields: two swapped points would still
  // compile.
  return {int(c.body.width), int(c.body.height), ptOf(c.frontWheel), ptOf(c.backWheel), rgb(c.colour),
          ptsOf(c.dents), ptsOf(c.dirt), ptsOf(c.welds), ptOf(c.fuelCap),
          c.station1Stop.y, c.station5Stop.y, ptOf(c.bodyCentre), ptOf(c.frontPump), ptOf(c.fuelRest)};
}

const std::array<CarTable, kCars>& cars() {
  static const std::array<CarTable, kCars> t = [] {
    std::array<CarTable, kCars> out{};
    for (int n = 1; n <= kCars; ++n) out[n - 1] = carTableOf(gamedata::car(n));
    return out;
  }();
  return t;
}

const CarTable& car(int n) {
  if (n < 1 || n > kCars) throw std::out_of_range("car number " + std::to_string(n));
  return cars()[n - 1];
}

const std::array<Rgb, 10>& paintColors() {
  static const std::array<Rgb, 10> c = [] {
    std::array<Rgb, 10> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = rgb(gamedata::kPaintColours[i]);
    return out;
  }();
  return c;
}

const std::vector<SoundRule>& soundRules() {
  static const std::vector<SoundRule> r{
      {"tap button.mp3", 0.05, 0.2, false},    {"Spray.mp3", 0.4, 0.6, false},
      {"hammer.mp3", 0.2, 0.4, false},         {"Air_Pumping.mp3", 2.7, 3.3, false},
      {"GasPumpFill.mp3", 2.7, 3.3, false},    {"cheer.mp3", 1.7, 2.5, false},
      {"bg_music.mp3", 60.0, 120.0, true},     {"Title.mp3", 1.0, 2.6, false},
      {"particle_1.mp3", 0.3, 1.2, false},     {"particle_sparkle.mp3", 0.3, 1.2, false},
      {"sponge_roller.mp3", 1.8, 2.6, false},  {"towel.mp3", 1.3, 2.0, false},
      {"tire_crash.mp3", 0.6, 1.6, false},     {"x-ray.mp3", 0.6, 1.6, false},
  };
  return r;
}

std::vector<std::string> readAssetList(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read the asset list " + path;
    return {};
  }
  const std::string marker = "{car}";
  std::vector<std::string> names, perCar;
  // Expands the held run: "a{car}", "b{car}" gives a1, b1, a2, b2 and so on. Clearing it makes a
  // call with nothing held harmless.
  auto givePerCar = [&] {
    for (int n = 1; n <= kCars; ++n)
      for (std::string name : perCar) {
        for (std::size_t at; (at = name.find(marker)) != std::string::npos;) name.replace(at, marker.size(), std::to_string(n));
        names.push_back(name);
      }
    perCar.clear();
  };
  for (std::string line; std::getline(in, line);) {
    // Without this, a blank line in a CRLF file could pass for a name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Skipped before the flush below, so a blank or comment line does not split a run.
    if (line.empty() || line[0] == '#') continue;
    if (line.find(marker) != std::string::npos) {
      perCar.push_back(line);
      continue;
    }
    givePerCar();
    names.push_back(line);
  }
  // A run at the end of the file has no plain line after it to trigger its expansion.
  givePerCar();
  return names;
}

}  // namespace ag

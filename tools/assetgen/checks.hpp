// The rules the game's code relies on, checked on the generated pictures and sounds. The
// generator runs them on what it drew; the asset tests run them on the files it wrote.
#pragma once
#include <string>
#include <vector>

#include "picture.hpp"
#include "tables.hpp"

namespace ag {

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  // An invalid picture when there is none of that name.
  virtual Picture get(const std::string& name) = 0;
};

// Each returns one message per broken rule, naming the file and the value.
// Car n's pictures against its row of the game's table (or against a given row).
std::vector<std::string> checkCarLayers(PictureSource& src, int car);
std::vector<std::string> checkCarLayers(PictureSource& src, int car, const CarTable& row);
std::vector<std::string> checkMarks(PictureSource& src, int car);
std::vector<std::string> checkMarks(PictureSource& src, int car, const CarTable& row);
std::vector<std::string> checkWheels(PictureSource& src);
std::vector<std::string> checkStation3(PictureSource& src);
// The three wires of the puzzle tell apart without their colours: each has its own tag shape on
// both its ends and its own pattern along the cable. Tags differ by a mean row width of at least
// kWireTagApart units (the two ends of one wire by at most kWireTagSame), patterns by a white
// share of at least kWirePatternApart.
constexpr double kWireTagApart = 4, kWireTagSame = 1.5, kWirePatternApart = 0.15;
std::vector<std::string> checkWireLooks(PictureSource& src);
// Each end's tag, the shape the child pairs by, shows whole: inside the design area and clear of
// the boxes' fronts, which are drawn over the ends.
std::vector<std::string> checkWireEnds(PictureSource& src);
std::vector<std::string> checkRoads(PictureSource& src, const std::string& tile1, const std::string& tile2, int station);
std::vector<std::string> checkScreens(PictureSource& src);
std::vector<std::string> checkOthers(PictureSource& src);
// Every tool of stations 2 and 3 has its working end drawn where the game tests for targets.
constexpr double kToolEndTolerance = 10;
struct ToolEndMeasure {
  std::string tool;
  double distance;  // from the drawn working end to the tested point, design units
};
std::vector<ToolEndMeasure> measureToolEnds(PictureSource& src, std::vector<std::string>& failures);
std::vector<std::string> checkToolEnds(PictureSource& src);
std::vector<std::string> checkPictures(PictureSource& src);  // all of the above

// Decoded or synthesised sound: interleaved samples in -1..1.
struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;
  double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};
std::vector<std::string> checkSound(const std::string& name, const Pcm& pcm);

// Is this pixel part of a road surface (grey asphalt or a white marking)?
bool isRoadPixel(const Rgba& c);

}  // namespace ag

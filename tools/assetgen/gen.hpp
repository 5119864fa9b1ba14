// The generator's jobs: each one draws or synthesises some files and hands them to the output.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "picture.hpp"

namespace ag {

// Pictures are drawn at one or two pixels per design unit: the 1x set is written into the output
// directory, the 2x set (same names, twice the pixels each way) into its "2x" folder.
inline constexpr const char* k2xFolder = "2x";
// Review sheets (not game assets) and the application icons (not loaded by the game) have folders
// of their own next to the 2x set.
inline constexpr const char* kReviewFolder = "_review";
inline constexpr const char* kIconFolder = "icons";
inline constexpr const char* kIconName = "garagepals";
inline constexpr int kDesktopIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
inline constexpr int kSmallIconUpTo = 32;  // these sizes get the icon drawn for small sizes

class Output {
 public:
  // An output for the 2x set takes pictures only (sounds and particle files exist once) and keeps
  // only their sizes.
  explicit Output(std::string dir, bool picturesOnly = false) : dir_(std::move(dir)), picturesOnly_(picturesOnly) {}
  // Writes the picture as <name> and keeps it for the checks and the review sheets.
  void picture(const std::string& name, const Picture& p);
  // Writes raw bytes as <name>.
  void file(const std::string& name, const std::vector<unsigned char>& bytes);
  void fail(const std::string& message);

  Picture get(const std::string& name) const;
  // Pixel size of a written picture; (0, 0) when there is none.
  std::pair<int, int> sizeOf(const std::string& name) const;
  std::vector<std::string> pictureNames() const;
  std::vector<std::string> fileNames() const;
  std::vector<std::string> failures() const;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool picturesOnly_;
  mutable std::mutex mu_;
  std::map<std::string, Picture> pictures_;
  std::map<std::string, std::pair<int, int>> sizes_;
  std::vector<std::string> files_;
  std::vector<std::string> failures_;
};

struct Job {
  std::string label;
  std::function<void(Output&)> run;
  double weight = 1;  // rough cost, so the heavy jobs start first
  bool drawsPictures = true;  // run again for the 2x set
};
using Jobs = std::vector<Job>;

void carJobs(Jobs& jobs);
void menuJobs(Jobs& jobs);
void roadJobs(Jobs& jobs);
void garageJobs(Jobs& jobs);
void station3Jobs(Jobs& jobs);
void paintshopJobs(Jobs& jobs);
void particleJobs(Jobs& jobs);
void dialogJobs(Jobs& jobs);
void iconJobs(Jobs& jobs);
void soundJobs(Jobs& jobs);
void musicJobs(Jobs& jobs, const std::string& soundfont);

// Review sheets, drawn after every job has run.
Picture contactSheet(const Output& out);
Picture carsSheet(const Output& out);

}  // namespace ag

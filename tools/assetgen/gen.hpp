// The generator's jobs: each one draws or synthesises some files and hands them to the output.
#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "picture.hpp"

namespace ag {

class Output {
 public:
  explicit Output(std::string dir) : dir_(std::move(dir)) {}
  // Writes the picture as <name> and keeps it for the checks and the review sheets.
  void picture(const std::string& name, const Picture& p);
  // Writes raw bytes as <name>.
  void file(const std::string& name, const std::vector<unsigned char>& bytes);
  void fail(const std::string& message);

  Picture get(const std::string& name) const;
  std::vector<std::string> pictureNames() const;
  std::vector<std::string> fileNames() const;
  std::vector<std::string> failures() const;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  mutable std::mutex mu_;
  std::map<std::string, Picture> pictures_;
  std::vector<std::string> files_;
  std::vector<std::string> failures_;
};

struct Job {
  std::string label;
  std::function<void(Output&)> run;
  double weight = 1;  // rough cost, so the heavy jobs start first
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
void soundJobs(Jobs& jobs);
void musicJobs(Jobs& jobs, const std::string& soundfont);

// Review sheets, drawn after every job has run.
Picture contactSheet(const Output& out);
Picture carsSheet(const Output& out);

}  // namespace ag

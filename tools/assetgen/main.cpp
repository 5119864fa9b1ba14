// assetgen OUTPUT_DIR [--only PREFIX]... [--1x-only] [--threads N]
// Writes every picture, sound and particle file of the game into OUTPUT_DIR, checks the geometry
// the game relies on, and exits non-zero when a file is missing or a rule is broken.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "checks.hpp"
#include "draw.hpp"
#include "gen.hpp"

namespace ag {

// Records a picture only after it has been saved, so a name in files_ stands for a finished file.
// A picture that fails leaves no size behind, which sizeOf reports as 0 x 0.
void Output::picture(const std::string& name, const Picture& p) {
  if (!p.valid()) {
    fail("nothing drawn for " + name);
    return;
  }
  std::string err;
  // Saving runs before the lock is taken, so workers can encode pictures side by side. fail()
  // locks mu_ itself and is therefore called only while this function does not hold it.
  if (!p.savePng(dir_ + "/" + name, &err)) {
    fail(err);
    return;
  }
  std::lock_guard lock(mu_);
  // With picturesOnly_ set the pixels are dropped and only the size is kept, so get() and
  // pictureNames() find nothing in such an output while sizeOf() still answers.
  if (!picturesOnly_) pictures_[name] = p;
  sizes_[name] = {p.width(), p.height()};
  files_.push_back(name);
}

std::pair<int, int> Output::sizeOf(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = sizes_.find(name);
  return it == sizes_.end() ? std::pair{0, 0} : it->second;
}

void Output::file(const std::string& name, const std::vector<unsigned char>& bytes) {
  if (picturesOnly_) return;
  std::string path = dir_ + "/" + name, tmp = path + ".tmp";
  {
    // The inner scope closes the stream, and so flushes it, before the rename below gives the file
    // its final name.
    std::ofstream f(tmp, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) {
      fail("cannot write " + tmp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    fail("cannot rename " + tmp + ": " + ec.message());
    return;
  }
  std::lock_guard lock(mu_);
  files_.push_back(name);
}

// Called from any worker. A failure is collected, not thrown, so the other jobs still run and main
// can print the whole list at the end.
void Output::fail(const std::string& message) {
  std::lock_guard lock(mu_);
  failures_.push_back(message);
}

Picture Output::get(const std::string& name) const {
  std::lock_guard lock(mu_);
  auto it = pictures_.find(name);
  return it == pictures_.end() ? Picture{} : it->second;
}
std::vector<std::string> Output::pictureNames() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> v;
  for (auto& [k, p] : pictures_) v.push_back(k);
  return v;
}
std::vector<std::string> Output::fileNames() const {
  std::lock_guard lock(mu_);
  return files_;
}
std::vector<std::string> Output::failures() const {
  std::lock_guard lock(mu_);
  return failures_;
}

}  // namespace ag

namespace {

// Lets checkPictures read the finished 1x pictures. It holds a reference, so the Output must
// outlive it; an unknown name comes back as an empty Picture.
class OutputSource : public ag::PictureSource {
 public:
  explicit OutputSource(const ag::Output& o) : out_(o) {}
  ag::Picture get(const std::string& name) override { return out_.get(name); }
 private:
  const ag::Output& out_;
};

int usage() {
  std::fprintf(stderr, "usage: assetgen OUTPUT_DIR [--only LABEL_PREFIX]... [--1x-only] [--threads N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ag;
  if (argc < 2) return usage();
  std::string dir = argv[1];
  std::vector<std::string> only;
  bool only1x = false;
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; a machine
  // with 16 gets 8.
  unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // An option that lacks its value, as the last argument, fails the i + 1 test and ends in the
    // unknown argument branch.
    if (a == "--only" && i + 1 < argc) {
      only.push_back(argv[++i]);
    } else if (a == "--1x-only") {
      only1x = true;
    } else if (a == "--threads" && i + 1 < argc) {
      // atoi yields 0 for text that does not start with a number, and the range check then rejects
      // it.
      int n = std::atoi(argv[++i]);
      if (n < 1 || n > 64) {
        std::fprintf(stderr, "assetgen: bad thread count '%s'\n", argv[i]);
        return 2;
      }
      threads = unsigned(n);
    } else {
      std::fprintf(stderr, "assetgen: unknown argument '%s'\n", a.c_str());
      return usage();
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "assetgen: cannot create output directory '%s'\n", dir.c_str());
    return 1;
  }
  {
    // Tries a real write now, so that an unwritable folder stops the program before any drawing
    // starts. The scope closes the probe before it is removed.
    std::ofstream probe(dir + "/.assetgen-probe");
    if (!probe) {
      std::fprintf(stderr, "assetgen: output directory '%s' is not writable\n", dir.c_str());
      return 1;
    }
  }
  std::filesystem::remove(dir + "/.assetgen-probe", ec);

  auto t0 = std::chrono::steady_clock::now();
  Jobs jobs;
  carJobs(jobs);
  menuJobs(jobs);
  roadJobs(jobs);
  garageJobs(jobs);
  station3Jobs(jobs);
  paintshopJobs(jobs);
  particleJobs(jobs);
  dialogJobs(jobs);
  iconJobs(jobs);
  soundJobs(jobs);
  musicJobs(jobs, GP_SOUNDFONT);
  if (!only.empty()) {
    // A job stays if its label begins with at least one of the prefixes: "menus.b" keeps
    // menus.backgrounds and menus.buttons. This has to happen before the runs are built, because
    // they point into jobs.
    std::erase_if(jobs, [&](const Job& j) {
      return std::none_of(only.begin(), only.end(), [&](const std::string& p) { return j.label.rfind(p, 0) == 0; });
    });
  }
  // Every job once at 1x; the picture jobs again at 2x (about four times the pixels).
  struct Run {
    // Points into the jobs list, which must not grow, shrink or be reordered while runs are in
    // use.
    const Job* job;
    int scale;
    double weight;
  };
  std::vector<Run> runs;
  for (const Job& j : jobs) {
    runs.push_back({&j, 1, j.weight});
    if (j.drawsPictures && !only1x) runs.push_back({&j, 2, 4 * j.weight});
  }
  // The heaviest runs start first, so a long one is not left to begin when the other threads are
  // already idle. A drawing job of weight 4 queues at 16 for 2x and at 4 for 1x.
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.weight > b.weight; });

  Output out(dir);
  Output out2x(dir + "/" + k2xFolder, true);
  std::filesystem::create_directories(out2x.dir(), ec);
  if (ec) {
    std::fprintf(stderr, "assetgen: cannot create output directory '%s'\n", out2x.dir().c_str());
    return 1;
  }
  std::atomic<size_t> nextRun{0};
  auto worker = [&] {
    // The atomic increment gives each index to one worker only. At the end every worker draws one
    // index past the list and stops.
    for (size_t i; (i = nextRun++) < runs.size();) {
      Output& o = runs[i].scale == 1 ? out : out2x;
      // A worker takes 1x and 2x runs in any mix, so the scale is set anew before each run.
      setDrawScale(runs[i].scale);
      try {
        runs[i].job->run(o);
      } catch (const std::exception& e) {
        // An exception that left a thread's function would end the whole program, so it becomes a
        // failure of this one job.
        o.fail(runs[i].job->label + ": " + e.what());
      }
    }
    setDrawScale(1);
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  std::vector<std::string> failures = out.failures();
  for (auto& f : out2x.failures()) failures.push_back("2x: " + f);
  // A run with --only leaves files out on purpose, so completeness and geometry are checked only
  // when all jobs ran.
  if (only.empty()) {
    // Every file the game names must have been written.
    std::set<std::string> written;
    for (auto& f : out.fileNames()) written.insert(f);
    std::string listError;
    std::vector<std::string> listed = readAssetList(GP_ASSET_LIST, &listError);
    if (!listError.empty()) failures.push_back(listError);
    for (const std::string& name : listed)
      if (!written.count(name)) failures.push_back("not generated: " + name);
    OutputSource src(out);
    for (auto& f : checkPictures(src)) failures.push_back(f);
    // The 2x set: the same pictures at exactly twice the pixels each way.
    for (const std::string& name : only1x ? std::vector<std::string>{} : out.pictureNames()) {
      auto [w1, h1] = out.sizeOf(name);
      auto [w2, h2] = out2x.sizeOf(name);
      // A width of 0 means that nothing was recorded at 2x. Otherwise a 480 x 230 picture must
      // have a partner of 960 x 460.
      if (!w2) failures.push_back("2x: not generated: " + name);
      else if (w2 != 2 * w1 || h2 != 2 * h1)
        failures.push_back("2x/" + name + ": is " + std::to_string(w2) + " x " + std::to_string(h2) + ", must be twice " +
                           std::to_string(w1) + " x " + std::to_string(h1));
    }
  }
  {
    // The review sheets are for people, not for the game: they go into a folder of their own.
    std::filesystem::create_directories(dir + "/" + kReviewFolder, ec);
    for (auto [name, pic] : {std::pair{"contact_sheet.png", contactSheet(out)}, std::pair{"cars_sheet.png", carsSheet(out)}}) {
      std::string err;
      if (!pic.savePng(dir + "/" + kReviewFolder + "/" + name, &err)) failures.push_back(err);
    }
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (auto& f : failures) std::fprintf(stderr, "assetgen: %s\n", f.c_str());
  std::printf("assetgen: %zu files and %zu 2x pictures in %.1f s with %u threads, %zu problems\n", out.fileNames().size(),
              out2x.fileNames().size(), secs, threads, failures.size());
  return failures.empty() ? 0 : 1;
}

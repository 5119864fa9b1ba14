#pragma once
// Saving pictures as PNG files without holding up the frame.
//
// A host that draws in real time lets saves run ahead on a worker thread (setRunAhead(true)): the
// picture handed over is the worker's own copy, which it encodes and writes atomically; the result
// comes back on the main thread, from deliverFinished() in a later frame or from finish(). Without
// it (headless runs, tests, the browser) a save is done before save() returns, so runs stay the
// same frame for frame. A host without threads (the browser) lets saves wait until its frame is
// on screen instead (setAfterFrame(true)): save() keeps the picture and returns, and the host's
// runWaiting(), called once the frame is shown, encodes and writes them, so the touch or frame that
// took the photo is not held up by it.
//
// Whoever reads a saved file calls finish() first: it waits for every save still running and
// delivers them. A failed save is logged once, on the main thread, naming the file; an old file of
// that name then stays whole. When the saves go (the engine's end) they are waited for, so a quit
// never leaves half a file.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/image_codec.h"

namespace eng {

class PictureSaves {
 public:
  // What a caller keeps of one save.
  struct Ticket {
    bool finished = false;
    bool ok = false;
  };
  using Done = std::function<void(bool ok)>;

  PictureSaves() = default;
  PictureSaves(const PictureSaves&) = delete;
  PictureSaves& operator=(const PictureSaves&) = delete;
  ~PictureSaves();

  void setRunAhead(bool on) { runAhead_ = on; }
  void setAfterFrame(bool on) { afterFrame_ = on; }

  // The saves kept for after the frame: encoded, written and delivered now.
  void runWaiting();
  std::size_t waiting() const;

  // Told of every picture file the game saves (a canvas's, the finished car's): the bare file
  // name, its size and whether it worked (the headless runner logs it). tellSaved() tells it.
  std::function<void(const std::string& file, int width, int height, bool ok)> onSaved;
  void tellSaved(const std::string& fileOrPath, int width, int height, bool ok) const;

  // Saves picture as a PNG file at path; done (may be empty) hears of the result on the main thread
  // when the ticket is finished.
  std::shared_ptr<const Ticket> save(Image picture, const std::string& path, Done done = {});
  // Other work on files that leaves the frame the same way: work runs on the worker (after the
  // frame with setAfterFrame, at once without either) and returns "" or why it failed, logging nothing; done (may be empty) hears
  // of that on the main thread when the ticket is finished. Work still running when the saves go
  // is waited for, and its done is not called.
  std::shared_ptr<const Ticket> run(std::function<std::string()> work,
                                    std::function<void(const std::string& reason)> done = {});
  // Delivers the saves that have finished by now; the host calls it each frame.
  void deliverFinished();
  // Waits for every save still running, then delivers them.
  void finish();
  std::size_t running() const { return jobs_.size(); }

 private:
  struct Job {
    std::string path;                 // a save's file ("" for other work), named in its message
    std::future<std::string> reason;  // "" when done
    std::shared_ptr<Ticket> ticket;
    std::function<void(const std::string& reason)> done;
  };
  void deliver(Job& job);
  std::shared_ptr<const Ticket> keepForAfterFrame(Job job, std::function<std::string()> work);

  bool runAhead_ = false;
  bool afterFrame_ = false;
  std::vector<Job> jobs_;
};

}  // namespace eng

#pragma once
// Decoding picture files away from the main thread.
//
//   PictureDecoder decoder(2);                       // two worker threads (0: none)
//   decoder.submit("/usr/share/garagepals/assets/2x/View_4_Bg.png");
//   ... each frame, on the main thread:
//   for (auto& done : decoder.takeFinished())
//     done.image ? use(*done.image) : remember(done.failure);
//
// Paths are started in the order they were submitted, by as many workers as were started; what
// they finish waits until the owner takes it. A worker reads its file through the file service
// (whose reads are safe on any thread) and logs nothing: a failure comes back as the very message
// loading on the main thread would have logged, for the owner to give when the picture is asked
// for.
//
// Without workers (none asked for; a build without threads, as the browser's; or a thread that
// could not start, which is said once) the same queue is decoded on the owner's thread, a few
// milliseconds at a time, by decodeHere(): a large picture a few rows at a time over several
// frames.
//
// Pictures the owner is done with go back to the system through it too (letGo): a screen's set
// of 2x pictures takes the C library ten milliseconds or so to return, which a worker pays
// instead of a frame. Without workers they are freed at once, on the owner's thread.
//
// Lifetimes: the owner and the workers share the queue; the destructor drops what was not
// started, waits for the pictures being decoded and joins the workers (pixels not yet freed go
// with it).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/image_codec.h"
#include "engine/media/texture.h"

namespace eng {

class PictureDecoder {
 public:
  struct Finished {
    std::string path;
    std::optional<Image> image;
    TexelBox content;     // where the picture is not clear, measured here
    std::string failure;  // the message loading would log; empty when decoded
  };
  // Starts a worker: a test gives one that fails, as a system out of threads would.
  using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

  // The workers a host that draws in real time starts: one, or two where the machine has four
  // cores or more (a 2x background takes tens of milliseconds; a screen's set, a second or so).
  static int workersForThisMachine();

  explicit PictureDecoder(int workers = 0, ThreadStarter start = {});
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // How many workers run (0: decodeHere does the work).
  int workers() const { return static_cast<int>(threads_.size()); }

  void submit(std::string path);
  // Lets go of the queued paths not yet started for which keep says no.
  void dropQueued(const std::function<bool(const std::string& path)>& keep);
  // What has been decoded (or has failed) since the last call, as it finished.
  std::vector<Finished> takeFinished();
  // Without workers: decodes queued paths on this thread until `milliseconds` have passed (none
  // at all for 0 or less), stopping inside a picture if need be and going on with it at the next
  // call; with workers it does nothing. Returns how many it finished; they are then taken as any
  // others.
  int decodeHere(double milliseconds);

  // Frees a picture's pixels on a worker (at once without workers).
  void letGo(std::vector<std::uint8_t> pixels);

  // Takes one path out of the decoder's hands, for an owner that needs its picture now: one still
  // queued is dropped (nullopt: the owner decodes it itself), one being decoded is waited for, a
  // finished one is handed over.
  std::optional<Finished> claim(const std::string& path);

  // Paths submitted and not yet taken back: queued, being decoded, or finished.
  std::size_t outstanding() const;
  bool isOutstanding(const std::string& path) const;

 private:
  void work();
  void trimHeap(std::unique_lock<std::mutex>& lock);  // with the lock held; may let it go a while
  static Finished decode(const std::string& path);
  static Finished finished(PngReader& reader);

  mutable std::mutex mutex_;
  std::condition_variable wake_, finishedOne_;
  std::deque<std::string> queue_;
  std::vector<std::string> running_;
  std::vector<Finished> finished_;
  std::vector<std::vector<std::uint8_t>> toFree_;  // for a worker to give back to the system
  std::optional<PngReader> current_;  // being decoded by decodeHere, a few rows at a time
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace eng

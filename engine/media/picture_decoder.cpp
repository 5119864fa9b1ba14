/*
 * Passes paths through three lists under one mutex: queue_, running_ and finished_. A worker moves
 * a path along in work(), dropping the lock while it reads and decodes. With no workers,
 * decodeHere() does the same through current_, and the result lands in the same finished_, so
 * takeFinished() and claim() serve both ways. toFree_ runs the other way, bringing used pixels
 * back to the workers, which free them before starting the next picture.
 */
#include "engine/media/picture_decoder.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"

namespace eng {

int PictureDecoder::workersForThisMachine() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 0;  // a page without threads
#else
  // hardware_concurrency() may give 0 when the count is unknown, which yields one worker.
  return std::thread::hardware_concurrency() >= 4 ? 2 : 1;
#endif
}

PictureDecoder::PictureDecoder(int workers, ThreadStarter start) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  workers = 0;
#endif
  if (!start) start = [](std::function<void()> work) { return std::thread(std::move(work)); };
  for (int i = 0; i < workers; ++i) {
    try {
      threads_.push_back(start([this] { work(); }));
    } catch (const std::exception& e) {
      // If a later thread fails, the ones already running carry on and nothing is logged.
      if (threads_.empty())
        log::error(std::string("cannot start a thread to decode pictures (") + e.what() +
                   "): they are decoded on the main thread");
      break;
    }
  }
}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker between testing its condition and falling asleep cannot miss
    // the wake-up.
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

// Call only once step() has returned true; it moves the picture out, so the reader is to be
// dropped afterwards.
PictureDecoder::Finished PictureDecoder::finished(PngReader& reader) {
  Finished f;
  f.path = reader.path();
  f.image = std::move(reader.picture());
  if (f.image) f.content = nonClearBox(*f.image);
  if (!f.image) f.failure = "cannot load picture " + f.path + ": " + reader.reason();  // as loadPng says it
  return f;
}

PictureDecoder::Finished PictureDecoder::decode(const std::string& path) {
  Finished f;
  f.path = path;
  std::string reason;
  f.image = readPng(path, &reason);
  if (f.image) f.content = nonClearBox(*f.image);
  if (!f.image) f.failure = "cannot load picture " + path + ": " + reason;  // as loadPng says it
  return f;
}

void PictureDecoder::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !toFree_.empty(); });
    if (stopping_) return;
    if (!toFree_.empty()) {
      auto pixels = std::move(toFree_);
      // A moved-from vector has no guaranteed contents, so it is emptied explicitly before the
      // lock is released.
      toFree_.clear();
      lock.unlock();
      pixels.clear();
      lock.lock();
      // Another worker may have emptied the queue while the lock was released, so front() below
      // needs this check.
      if (queue_.empty()) {
        trimHeap(lock);
        continue;
      }
    }
    std::string path = std::move(queue_.front());
    queue_.pop_front();
    // Listed in the same hold of the lock that took it off the queue, so isOutstanding() never
    // finds the path in neither list.
    running_.push_back(path);
    lock.unlock();
    Finished f = decode(path);
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), path));
    finished_.push_back(std::move(f));
    finishedOne_.notify_all();
    if (queue_.empty()) trimHeap(lock);
  }
}

void PictureDecoder::trimHeap(std::unique_lock<std::mutex>& lock) {
#if defined(__GLIBC__)
  // Another worker is still decoding; the last one to finish with the queue empty does the trim.
  if (!running_.empty()) return;
  // A screen's pictures are in (or out): what they left free in the C library's heaps goes back
  // to the system (glibc keeps it resident otherwise), here, off the main thread.
  lock.unlock();
  malloc_trim(0);
  lock.lock();
#else
  (void)lock;
#endif
}

void PictureDecoder::letGo(std::vector<std::uint8_t> pixels) {
  if (threads_.empty() || pixels.empty()) return;  // freed here, as it goes out of scope
  {
    std::lock_guard lock(mutex_);
    toFree_.push_back(std::move(pixels));
  }
  wake_.notify_one();
}

void PictureDecoder::submit(std::string path) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(path));
  }
  wake_.notify_one();
}

void PictureDecoder::dropQueued(const std::function<bool(const std::string&)>& keep) {
  std::lock_guard lock(mutex_);
  // keep runs with the mutex held, so it must not call back into this decoder.
  std::erase_if(queue_, [&](const std::string& p) { return !keep(p); });
  if (current_ && !keep(current_->path())) current_.reset();
}

std::vector<PictureDecoder::Finished> PictureDecoder::takeFinished() {
  std::lock_guard lock(mutex_);
  std::vector<Finished> out;
  out.swap(finished_);
  return out;
}

int PictureDecoder::decodeHere(double milliseconds) {
  // Written as a negation so that NaN is turned away too.
  if (!threads_.empty() || !(milliseconds > 0)) return 0;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double, std::milli>(milliseconds));
  auto more = [&] { return clock::now() < deadline; };
  int decoded = 0;
  while (current_ || !queue_.empty()) {
    if (!current_) {
      current_.emplace(std::move(queue_.front()));
      queue_.pop_front();
    }
    // step() looks at the clock only after opening the file or decoding a row, so even a tiny
    // budget makes progress, and an interlaced picture, decoded in one go, can overrun it.
    if (!current_->step(more)) break;  // out of time inside the picture: it goes on next time
    finished_.push_back(finished(*current_));
    current_.reset();
    ++decoded;
    if (!more()) break;
  }
  return decoded;
}

std::optional<PictureDecoder::Finished> PictureDecoder::claim(const std::string& path) {
  std::unique_lock lock(mutex_);
  if (current_ && current_->path() == path) {  // half decoded here: finished now
    current_->step([] { return true; });
    finished_.push_back(finished(*current_));
    current_.reset();
  }
  if (auto q = std::find(queue_.begin(), queue_.end(), path); q != queue_.end()) {
    queue_.erase(q);
    return std::nullopt;
  }
  // Blocks the caller only while a worker has this path; its result enters finished_ in the same
  // hold of the lock that takes it off running_, so the search below finds it.
  finishedOne_.wait(lock, [&] { return std::find(running_.begin(), running_.end(), path) == running_.end(); });
  auto f = std::find_if(finished_.begin(), finished_.end(), [&](const Finished& x) { return x.path == path; });
  if (f == finished_.end()) return std::nullopt;
  Finished out = std::move(*f);
  finished_.erase(f);
  return out;
}

std::size_t PictureDecoder::outstanding() const {
  std::lock_guard lock(mutex_);
  // With 3 queued, 2 running and 1 finished but not taken, this gives 6; pixels waiting to be
  // freed do not count.
  return queue_.size() + running_.size() + finished_.size() + (current_ ? 1 : 0);
}

bool PictureDecoder::isOutstanding(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto same = [&](const std::string& p) { return p == path; };
  if (current_ && current_->path() == path) return true;
  return std::any_of(queue_.begin(), queue_.end(), same) || std::any_of(running_.begin(), running_.end(), same) ||
         std::any_of(finished_.begin(), finished_.end(), [&](const Finished& f) { return f.path == path; });
}

}  // namespace eng

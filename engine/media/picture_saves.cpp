#include "engine/media/picture_saves.h"

#include <chrono>
#include <exception>
#include <new>

namespace eng {
namespace {

// A job on the worker never throws across to the main thread (which may be in a destructor
// when it waits): memory running short there is that save's failure.
std::string guarded(const std::function<std::string()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

void PictureSaves::tellSaved(const std::string& fileOrPath, int width, int height, bool ok) const {
  if (!onSaved) return;
  auto slash = fileOrPath.find_last_of('/');
  onSaved(slash == std::string::npos ? fileOrPath : fileOrPath.substr(slash + 1), width, height, ok);
}

PictureSaves::~PictureSaves() {
  // The callers may be gone: only the files and their messages are seen to.
  for (Job& job : jobs_) {
    std::string reason = job.reason.get();
    if (!reason.empty() && !job.path.empty()) reportPngSaveFailure(job.path, reason);
  }
}

std::shared_ptr<const PictureSaves::Ticket> PictureSaves::save(Image picture, const std::string& path, Done done) {
  auto ticket = std::make_shared<Ticket>();
  if (afterFrame_ && !runAhead_) {
    return keepForAfterFrame({path, {}, ticket, [done = std::move(done)](const std::string& reason) {
                                if (done) done(reason.empty());
                              }},
                             [picture = std::move(picture), path] { return writePngFile(picture, path); });
  }
  if (!runAhead_) {
    ticket->ok = savePng(picture, path);
    ticket->finished = true;
    if (done) done(ticket->ok);
    return ticket;
  }
  Job job{path, {}, ticket, [done = std::move(done)](const std::string& reason) {
              if (done) done(reason.empty());
            }};
  job.reason = std::async(std::launch::async, [picture = std::move(picture), path] {
    return guarded([&] { return writePngFile(picture, path); });
  });
  jobs_.push_back(std::move(job));
  return ticket;
}

std::shared_ptr<const PictureSaves::Ticket> PictureSaves::run(std::function<std::string()> work,
                                                              std::function<void(const std::string&)> done) {
  auto ticket = std::make_shared<Ticket>();
  if (afterFrame_ && !runAhead_) return keepForAfterFrame({"", {}, ticket, std::move(done)}, std::move(work));
  if (!runAhead_) {
    std::string reason = work();
    ticket->ok = reason.empty();
    ticket->finished = true;
    if (done) done(reason);
    return ticket;
  }
  Job job{"", {}, ticket, std::move(done)};
  job.reason = std::async(std::launch::async, [work = std::move(work)] { return guarded(work); });
  jobs_.push_back(std::move(job));
  return ticket;
}

std::shared_ptr<const PictureSaves::Ticket> PictureSaves::keepForAfterFrame(Job job, std::function<std::string()> work) {
  // Done on this thread when its result is asked for: by runWaiting() or finish().
  job.reason = std::async(std::launch::deferred, [work = std::move(work)] { return guarded(work); });
  auto ticket = job.ticket;
  jobs_.push_back(std::move(job));
  return ticket;
}

void PictureSaves::deliver(Job& job) {
  std::string reason = job.reason.get();
  if (!reason.empty() && !job.path.empty()) reportPngSaveFailure(job.path, reason);
  job.ticket->ok = reason.empty();
  job.ticket->finished = true;
  if (job.done) job.done(reason);
}

static bool deferred(const std::future<std::string>& reason) {
  return reason.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
}

std::size_t PictureSaves::waiting() const {
  std::size_t n = 0;
  for (const Job& job : jobs_) n += deferred(job.reason);
  return n;
}

void PictureSaves::runWaiting() {
  // Taken out first: a done may start another save, which waits for the next frame.
  std::vector<Job> now;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (deferred(it->reason)) {
      now.push_back(std::move(*it));
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
  for (Job& job : now) deliver(job);
}

void PictureSaves::deliverFinished() {
  // Taken out first: a done may start another save.
  std::vector<Job> ready;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    if (it->reason.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      ready.push_back(std::move(*it));
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
  for (Job& job : ready) deliver(job);
}

void PictureSaves::finish() {
  // A done may call save() and refill jobs_, hence the loop; each batch is moved out first so that
  // such a push_back cannot disturb the walk.
  while (!jobs_.empty()) {
    std::vector<Job> all = std::move(jobs_);
    jobs_.clear();
    for (Job& job : all) deliver(job);
  }
}

}  // namespace eng

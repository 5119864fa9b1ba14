#include "app/headless_runner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/game_state.h"
#include "app/json_writer.h"
#include "app/game_session.h"
#include "app/metrics.h"
#include "app/run_options.h"
#include "app/scene_dump.h"
#include "app/screen_registry.h"
#include "app/script.h"
#include "app/script_input.h"
#include "engine/core/log.h"
#include "engine/hosts/headless_host.h"
#include "engine/media/audio_recording.h"
#include "engine/media/image_codec.h"
#include "engine/media/picture_saves.h"
#include "engine/platform/dialogs.h"
#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/system_info.h"
#include "engine/render/scene_renderer.h"

namespace game {
namespace {

// The event log: one JSON object a line, each with the host time "t" and a "type". Each line is
// written as it happens (a run that dies leaves the log up to its last moment); the first write
// that fails stops the log, and the run ends with status 1.
class EventLog {
 public:
  explicit EventLog(const eng::HeadlessHost* host) : host_(host) {}
  // "" or why the log cannot be written; no path, no log; "-" is standard output.
  std::string open(const std::string& path) {
    path_ = path;
    if (path.empty()) return {};
    std::string why;
    out_ = path == kStandardOutput ? eng::standardOutput() : eng::files().openOutput(path, &why);
    return out_ ? std::string() : why;
  }
  void write(const std::string& type, JsonObject fields = {}) {
    if (!out_ || !failure_.empty()) return;
    JsonObject o;
    o.raw("t", jsonFixed(host_->clock(), 3));
    o.field("type", type);
    std::string body = fields.str();
    std::string head = o.str();
    if (body.size() > 2) head = head.substr(0, head.size() - 1) + "," + body.substr(1);
    // Plain line feeds on every system, so the log is the same bytes everywhere.
    head += '\n';
    if (std::string why; !out_->write(head, &why)) failure_ = why.empty() ? "the write failed" : why;
  }
  // Closes the log: "" or why a write or the close failed.
  std::string close() {
    if (out_ && failure_.empty()) {
      if (std::string why; !out_->close(&why)) failure_ = why.empty() ? "the close failed" : why;
    }
    out_.reset();
    return failure_;
  }
  bool failed() const { return !failure_.empty(); }
  // The log as messages name it.
  std::string shownName() const { return path_ == kStandardOutput ? "to standard output" : "\"" + path_ + "\""; }

  static constexpr const char* kStandardOutput = "-";

 private:
  const eng::HeadlessHost* host_;
  std::string path_;
  std::unique_ptr<eng::OutputFile> out_;
  std::string failure_;
};

// The frames --record writes: frame_000004.png and so on.
std::string recordedFrameName(std::uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
  return name;
}

bool isRecordedFrameName(std::string_view name) {
  constexpr std::string_view head = "frame_", tail = ".png";
  if (name.size() < head.size() + 6 + tail.size() || name.substr(0, head.size()) != head ||
      name.substr(name.size() - tail.size()) != tail)
    return false;
  std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string fileNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Before anything runs: every file the run will write can be written, none goes through a device,
// a pipe, a socket or a folder. Leftovers of earlier runs killed while writing one of them (its
// temporary files) are cleared away. Returns "" or the one message that stops the run.
std::string checkOutputs(const CommandLine& o, const std::vector<ScriptCommand>& script) {
  auto& files = eng::files();
  auto refused = [&](const std::string& path) {
    std::string why = files.outputRefusal(path);
    if (why.empty()) files.removeLeftoverTemporaries(eng::folderOf(path), fileNameOf(path));
    return why;
  };
  if (!o.events.empty() && o.events != EventLog::kStandardOutput)
    if (std::string why = refused(o.events); !why.empty())
      return "argument --events: cannot write the event log \"" + o.events + "\": " + why;
  if (!o.frameTimes.empty())
    if (std::string why = refused(o.frameTimes); !why.empty())
      return "argument --frame-times: cannot write the times to \"" + o.frameTimes + "\": " + why;
  for (const ScriptCommand& c : script) {
    if (c.op != ScriptCommand::Op::shot && c.op != ScriptCommand::Op::dump) continue;
    if (std::string why = refused(c.file); !why.empty())
      return "line " + std::to_string(c.line) + ": cannot write the " +
             (c.op == ScriptCommand::Op::shot ? "screenshot" : "dump") + " \"" + c.file + "\": " + why;
  }
  if (!o.recordDir.empty()) {
    std::error_code ec;
    const std::string dir = eng::withSlash(o.recordDir);
    for (const auto& entry : std::filesystem::directory_iterator(eng::pathFromUtf8(o.recordDir), ec)) {
      const std::string name = eng::utf8FromPath(entry.path().filename());
      if (!isRecordedFrameName(name)) continue;
      if (std::string why = files.outputRefusal(dir + name); !why.empty())
        return "argument --record: cannot write the frame \"" + dir + name + "\": " + why;
    }
    files.removeLeftoverTemporaries(o.recordDir, [](std::string_view target) { return isRecordedFrameName(target); });
  }
  return {};
}

// A script is a few thousand lines at most; anything far larger is not one.
constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;

class Runner {
 public:
  Runner(const CommandLine& o, eng::EngineOptions engineOptions, std::vector<std::string>* early)
      : o_(o), early_(early),
        host_(std::move(engineOptions), {static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight)}),
        log_(&host_) {}

  int run(const std::vector<ScriptCommand>& script) {
    if (std::string why = log_.open(o_.events); !why.empty()) {
      eng::log::print("argument --events: cannot write the event log \"" + o_.events + "\": " + why);
      return 1;
    }
    if (!o_.recordDir.empty() && !prepareRecordDir()) return 1;
    hookEvents();
    // Errors from before the log was open (a damaged settings file, a missing asset directory).
    for (auto& m : *early_) log_.write("error", JsonObject().field("message", m));
    early_->clear();
    // A headless run counts as connected, so a link reaches the parental gate; "yes" to the exit
    // question ends the run.
    GameSession session(host_.engine(), {o_.start.empty() ? "SplashScreen" : o_.start, o_.car},
                        {.quit = [this] { stopped_ = true; }, .isConnected = [] { return true; }});
    host_.onBackground = [&session] { session.background(); };
    host_.onForeground = [&session] { session.foreground(); };

    int status = 0;
    for (auto& c : script) {
      if (stopped_) break;
      if (!execute(c)) {
        status = 1;
        break;
      }
    }
    if (status == 0 && o_.until) advanceTo(*o_.until);
    if (status == 0 && !o_.frameTimes.empty() && !writeFrameTimes()) status = 1;
    eng::log::removeSink(sink_);
    host_.onBackground = nullptr;
    host_.onForeground = nullptr;
    if (std::string why = log_.close(); !why.empty()) {
      eng::log::print("cannot write the event log " + log_.shownName() + ": " + why);
      return 1;
    }
    return recordFailed_ ? 1 : status;
  }

 private:
  // One frame of host time, with the recording and the --until stop.
  void frame() {
    if (log_.failed()) stopped_ = true;  // the run's record is lost: no point going on
    if (stopped_) return;
    if (o_.until && host_.clock() >= *o_.until - 1e-9) {
      stopped_ = true;
      return;
    }
    if (o_.frameTimes.empty()) {
      host_.step();
    } else {
      timedStep();
    }
    if (o_.every > 0 && host_.frames() % static_cast<std::uint64_t>(o_.every) == 0) record();
  }

  // A step and the drawing of its frame (as a window would draw it), each timed.
  void timedStep() {
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    host_.step();
    auto t1 = Clock::now();
    // Draws into a picture kept between frames, separate from the one shot() makes for a file.
    renderer_.render(host_.engine().director(), timedFrame_);
    auto t2 = Clock::now();
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    frameTimes_.push_back({ms(t1 - t0), ms(t2 - t1)});
  }

  bool writeFrameTimes() {
    std::string text = "# update_ms draw_ms, one frame a line\n";
    char line[64];
    for (auto [update, draw] : frameTimes_) {
      std::snprintf(line, sizeof line, "%.3f %.3f\n", update, draw);
      text += line;
    }
    std::string why;
    if (eng::files().writeAtomic(o_.frameTimes, text, &why)) return true;
    eng::log::print("argument --frame-times: cannot write the times to \"" + o_.frameTimes + "\": " + why);
    return false;
  }
  ScriptPlayback playback() {
    return {host_, *dialogs_, [this] { frame(); }, [this] { return stopped_; }};
  }

  void advanceTo(double seconds) { playUntil(seconds, playback()); }

  bool execute(const ScriptCommand& c) {
    using Op = ScriptCommand::Op;
    if (c.op == Op::background) log_.write("background");
    if (c.op == Op::foreground) log_.write("foreground");
    if (playInput(c, playback())) return true;
    switch (c.op) {
      case Op::mem:
        log_.write("memory", JsonObject().raw("bytes", std::to_string(eng::heapBytesInUse())));
        break;
      case Op::shot:
        if (std::string why = shot(c.file); !why.empty()) {
          eng::log::print("line " + std::to_string(c.line) + ": cannot write the screenshot \"" + c.file + "\": " + why);
          return false;
        }
        break;
      case Op::dump: {
        std::string why;
        if (!eng::files().writeAtomic(c.file, dumpNode(host_.engine().director().getRunningScene()) + '\n', &why)) {
          eng::log::print("line " + std::to_string(c.line) + ": cannot write the dump \"" + c.file + "\": " + why);
          return false;
        }
        break;
      }
      default: break;  // played above
    }
    return true;
  }

  // "" when written, else why not.
  std::string shot(const std::string& file) {
    eng::Image picture;
    renderer_.render(host_.engine().director(), picture);
    return eng::writePngFile(picture, file);
  }

  // The recording's folder is made and tried once before the run: a folder that cannot take
  // the frames stops the run with one message rather than failing at every frame.
  bool prepareRecordDir() {
    std::string why;
    if (eng::files().prepareFolder(o_.recordDir, &why)) return true;
    eng::log::print("argument --record: the folder \"" + o_.recordDir + "\" cannot take the frames (" + why + ")");
    return false;
  }

  void record() {
    if (recordFailed_) return;
    const std::string file = eng::withSlash(o_.recordDir) + recordedFrameName(host_.frames());
    if (std::string why = shot(file); !why.empty()) {
      eng::log::print("argument --record: cannot write the frame \"" + file + "\": " + why);
      recordFailed_ = true;
      stopped_ = true;
    }
  }

  void hookEvents() {
    auto& e = host_.engine();
    e.director().onSceneRequested = [this](const std::string& name, float fade) {
      log_.write("scene", JsonObject().field("name", name).field("fade", static_cast<double>(fade)));
    };
    if (auto* audio = dynamic_cast<eng::RecordingAudio*>(&e.audio())) {
      audio->onCall = [this, audio](const eng::AudioCall& c) {
        using K = eng::AudioCall::Kind;
        switch (c.kind) {
          case K::playEffect:
            log_.write("effect", JsonObject().field("file", c.name).field("id", c.id).field("loop", c.loop));
            break;
          case K::stopEffect: log_.write("stop_effect", JsonObject().field("id", c.id)); break;
          case K::playBackgroundMusic:
            log_.write("music", JsonObject().field("file", c.name).field("loop", c.loop));
            break;
          case K::stopBackgroundMusic: log_.write("stop_music"); break;
          case K::setEffectsVolume:
          case K::setBackgroundMusicVolume:
            log_.write("volume", JsonObject()
                                     .field("music", static_cast<double>(audio->getBackgroundMusicVolume()))
                                     .field("effects", static_cast<double>(audio->getEffectsVolume())));
            break;
          default: break;
        }
      };
    }
    e.settings().onWrite = [this](const std::string& key, const std::string& value) {
      log_.write("setting", JsonObject().field("key", key).raw("value", value == "true" || value == "false" ? value : jsonString(value)));
    };
    e.pictureSaves().onSaved = [this](const std::string& file, int w, int h, bool ok) {
      log_.write("saved", JsonObject().field("file", file).field("width", w).field("height", h).field("ok", ok));
    };
    e.onLinkOpened = [this](const std::string& url) { log_.write("link", JsonObject().field("url", url)); };
    e.urlOpener = [](const std::string&) { return true; };  // a headless run never starts a browser
    dialogs_->onDialog = [this](const std::string& name, bool answer) {
      log_.write("dialog", JsonObject().field("name", name).field("answer", answer));
    };
    sink_ = eng::log::addSink([this](eng::log::Level level, const std::string& message) {
      if (level == eng::log::Level::error) log_.write("error", JsonObject().field("message", message));
    });
  }

 public:
  // Not owned here: the engine options carry the dialogs into the host. It must be set before run,
  // since hookEvents uses it without a test.
  eng::ScriptedDialogs* dialogs_ = nullptr;

 private:
  const CommandLine& o_;
  std::vector<std::string>* early_;
  // Members are built in the order they are declared, so the host exists before the log and is
  // destroyed after it.
  eng::HeadlessHost host_;
  EventLog log_;
  eng::SceneRenderer renderer_;
  eng::Image timedFrame_;
  std::vector<std::pair<double, double>> frameTimes_;
  int sink_ = 0;
  bool stopped_ = false;
  bool recordFailed_ = false;
};

}  // namespace

int runHeadless(const CommandLine& o, const std::string& defaultAssetDir) {
  // A run starts from the state of a fresh process, also when it is not the first in one.
  resetSharedState();
  resetMetrics();
  std::vector<ScriptCommand> script;
  if (!o.script.empty()) {
    eng::FileError error;
    auto bytes = eng::files().read(o.script, kMaxScriptBytes, &error);
    if (!bytes) {
      eng::log::print("cannot read the script \"" + o.script + "\": " + error.reason);
      return 2;
    }
    auto parsed = parseScript(std::string(bytes->begin(), bytes->end()));
    if (!parsed.error.empty()) {
      eng::log::print(o.script + ": " + parsed.error);
      return 2;
    }
    script = std::move(parsed.commands);
  }
  if (std::string refused = checkOutputs(o, script); !refused.empty()) {
    eng::log::print(refused);
    return 1;
  }

  eng::EngineOptions eo;
  eo.assetDir = o.dataDir.empty() ? defaultAssetDir : o.dataDir;
  setSavePlaces(o, eo);
  bool saveFolderRefused = false;
  auto saveFolderLock = eng::Paths::claimWritableDir(eo.writableDir, &saveFolderRefused);
  if (saveFolderRefused) return 1;
  runOptions() = runOptionsFrom(o);
  if (o.seed) {
    eo.seed = *o.seed;
    eo.seeded = true;
  }
  auto dialogs = std::make_unique<eng::ScriptedDialogs>();
  auto* dialogsRaw = dialogs.get();
  eo.dialogs = std::move(dialogs);
  eo.audio = std::make_unique<eng::RecordingAudio>();

  std::vector<std::string> early;
  int earlySink = eng::log::addSink([&early](eng::log::Level level, const std::string& m) {
    if (level == eng::log::Level::error) early.push_back(m);
  });
  reportMissingAssetDir(eo.assetDir);

  Runner runner(o, std::move(eo), &early);
  eng::log::removeSink(earlySink);
  runner.dialogs_ = dialogsRaw;
  return runner.run(script);
}

}  // namespace game

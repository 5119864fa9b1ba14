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
#include "engine/platform/dialogs.h"
#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/system_info.h"
#include "engine/render/scene_renderer.h"

namespace game {
namespace {

// The event log: one JSON object a line, each with the host time "t" and a "type".
class EventLog {
 public:
  explicit EventLog(const eng::HeadlessHost* host) : host_(host) {}
  bool open(const std::string& path) {
    if (path.empty()) return true;
    // Binary: plain line feeds on every system, so the log is the same bytes everywhere.
    out_.open(eng::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    return out_.good();
  }
  void write(const std::string& type, JsonObject fields = {}) {
    if (!out_.is_open()) return;
    JsonObject o;
    o.raw("t", jsonFixed(host_->clock(), 3));
    o.field("type", type);
    std::string body = fields.str();
    std::string head = o.str();
    if (body.size() > 2) head = head.substr(0, head.size() - 1) + "," + body.substr(1);
    out_ << head << '\n';
    out_.flush();
  }

 private:
  const eng::HeadlessHost* host_;
  std::ofstream out_;
};

bool readFile(const std::string& path, std::string& out) {
  std::error_code ec;
  if (std::filesystem::is_directory(eng::pathFromUtf8(path), ec)) return false;
  std::ifstream in(eng::pathFromUtf8(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

class Runner {
 public:
  Runner(const CommandLine& o, eng::EngineOptions engineOptions, std::vector<std::string>* early)
      : o_(o), early_(early),
        host_(std::move(engineOptions), {static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight)}),
        log_(&host_) {}

  int run(const std::vector<ScriptCommand>& script) {
    if (!log_.open(o_.events)) {
      std::cerr << "garagepals: cannot write the event log \"" << o_.events << "\"\n";
      return 2;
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
    return recordFailed_ ? 1 : status;
  }

 private:
  // One frame of host time, with the recording and the --until stop.
  void frame() {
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
    std::cerr << "garagepals: argument --frame-times: cannot write the times (" << why << ")\n";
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
        if (!shot(c.file)) {
          std::cerr << "garagepals: line " << c.line << ": cannot write the screenshot \"" << c.file << "\"\n";
          return false;
        }
        break;
      case Op::dump: {
        std::ofstream out(eng::pathFromUtf8(c.file), std::ios::binary | std::ios::trunc);
        out << dumpNode(host_.engine().director().getRunningScene()) << '\n';
        if (!out.good()) {
          std::cerr << "garagepals: line " << c.line << ": cannot write the dump \"" << c.file << "\"\n";
          return false;
        }
        break;
      }
      default: break;  // played above
    }
    return true;
  }

  bool shot(const std::string& file) {
    eng::Image picture;
    renderer_.render(host_.engine().director(), picture);
    return eng::savePng(picture, file);
  }

  // The recording's folder is made and tried once before the run: a folder that cannot take
  // the frames stops the run with one message rather than failing at every frame.
  bool prepareRecordDir() {
    std::string why;
    if (eng::files().prepareFolder(o_.recordDir, &why)) return true;
    std::cerr << "garagepals: argument --record: the folder \"" << o_.recordDir << "\" cannot take the frames ("
              << why << ")\n";
    return false;
  }

  void record() {
    if (recordFailed_) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(host_.frames()));
    if (!shot(eng::withSlash(o_.recordDir) + name)) {
      // Already reported by the picture writer; the run ends with status 1.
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
    e.onImageSaved = [this](const std::string& file, int w, int h, bool ok) {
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
  eng::ScriptedDialogs* dialogs_ = nullptr;

 private:
  const CommandLine& o_;
  std::vector<std::string>* early_;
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
    std::string text;
    if (!readFile(o.script, text)) {
      std::cerr << "garagepals: cannot read the script \"" << o.script << "\"\n";
      return 2;
    }
    auto parsed = parseScript(text);
    if (!parsed.error.empty()) {
      std::cerr << "garagepals: " << o.script << ": " << parsed.error << "\n";
      return 2;
    }
    script = std::move(parsed.commands);
  }
  if (!o.start.empty()) {
    if (!hasScreen(o.start)) {
      std::cerr << "garagepals: argument --start: there is no screen named \"" << o.start << "\"\n";
      return 2;
    }
  }

  eng::EngineOptions eo;
  eo.assetDir = o.dataDir.empty() ? defaultAssetDir : o.dataDir;
  setSavePlaces(o, eo);
  bool saveFolderInUse = false;
  auto saveFolderLock = eng::Paths::claimWritableDir(eo.writableDir, &saveFolderInUse);
  if (saveFolderInUse) return 1;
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
  std::error_code ec;
  if (!std::filesystem::is_directory(eng::pathFromUtf8(eo.assetDir), ec))
    eng::log::error("the asset directory \"" + eo.assetDir + "\" does not exist: pictures and sounds will be missing");

  Runner runner(o, std::move(eo), &early);
  eng::log::removeSink(earlySink);
  runner.dialogs_ = dialogsRaw;
  return runner.run(script);
}

}  // namespace game

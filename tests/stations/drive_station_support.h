#pragma once
// What the two driving-station tests share: a record of the scene changes a screen asks for
// (the screen's name, the fade, and when), and the error messages that name a given file.

#include <string>
#include <vector>

#include "app/screen_registry.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "support/game_harness.h"

namespace drive_test {

struct SceneRequest {
  std::string screen;
  float fade = 0;
  double at = 0;  // host seconds when it was asked for
};

// A screen that is not written yet answers with a named placeholder, so a request for it can be
// told from a request for nothing.
class Placeholder : public eng::Layer {
 public:
  explicit Placeholder(std::string name) : name_(std::move(name)) {}
  const char* className() const override { return name_.c_str(); }

 private:
  std::string name_;
};

inline void ensureScreen(const std::string& name) {
  if (game::hasScreen(name)) return;
  game::registerScreen(name, [name] {
    auto scene = eng::Scene::create();
    scene->addChild(std::make_shared<Placeholder>(name), 0);
    return scene;
  });
}

// Records every scene change from the moment it is made (after the screen under test is running).
class SceneRequests {
 public:
  explicit SceneRequests(testing_support::GameHarness& h) : h_(h) {
    h.engine().director().onSceneRequested = [this](const std::string& name, float fade) {
      list.push_back({name, fade, h_.now()});
    };
  }
  ~SceneRequests() { h_.engine().director().onSceneRequested = nullptr; }
  std::vector<SceneRequest> list;

 private:
  testing_support::GameHarness& h_;
};

// Error messages that mention a text, from construction on.
class ErrorsMentioning {
 public:
  explicit ErrorsMentioning(std::string text) : text_(std::move(text)) {
    id_ = eng::log::addSink([this](eng::log::Level level, const std::string& message) {
      if (level == eng::log::Level::error && message.find(text_) != std::string::npos) messages.push_back(message);
    });
  }
  ~ErrorsMentioning() { eng::log::removeSink(id_); }
  std::vector<std::string> messages;

 private:
  std::string text_;
  int id_ = 0;
};

}  // namespace drive_test

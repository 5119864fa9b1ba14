#pragma once
// The game's one point of contact with what lies outside the scene graph: the persisted settings
// and the hosting activity, whose static methods are called by name and signature. A method the
// host does not provide is skipped.

#include <memory>
#include <string>

#include "engine/core/node.h"

// The activity's class path, shared by every call.
inline constexpr const char* kActivityClass = "org/garagepals/game/AppActivity";

class CommanBridge : public eng::Layer {
 public:
  // Created on first use, kept for the life of the process.
  static CommanBridge* getInstance();
  ~CommanBridge() override;
  bool init() { return true; }

  bool GetBoolUserDefault(const std::string& key);
  void SetBoolUserDefault(const std::string& key, bool value);
  int GetIntUserDefault(const std::string& key);
  void SetIntUserDefault(const std::string& key, int value);
  float GetFloatUserDefault(const std::string& key);
  void SetFloatUserDefault(const std::string& key, float value);
  std::string GetStringUserDefault(const std::string& key);
  void SetStringUserDefault(const std::string& key, const std::string& value);

  void showExitDialog();
  bool isInternetConnected();
  void showNetworkErrorMessage();
  // With a connection the link goes to the engine's opener (which asks a grown-up first);
  // without one the activity's network error message is shown.
  void openLink(const std::string& url);

  // The activity's two native callbacks.
  void volumeOff();
  void volumeOn();
};

// The native methods the activity calls; both make sure the bridge exists first.
void Java_AppActivity_volumeOff();
void Java_AppActivity_volumeOn();

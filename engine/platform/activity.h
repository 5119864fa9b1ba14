#pragma once
// The hosting activity's part, played by our host: a registry of the activity's static methods,
// found by class path, name and JNI-style signature at the moment of the call, and the two native
// callbacks the activity makes into the game.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

namespace eng {

class Activity {
 public:
  // Registers a static method. A void method's signature ends in ")V", a boolean one's in ")Z";
  // a registration that does not match its kind is refused with one message.
  void provideVoid(const std::string& cls, const std::string& name, const std::string& sig,
                   std::function<void()> method);
  void provideBool(const std::string& cls, const std::string& name, const std::string& sig,
                   std::function<bool()> method);

  // Calls the method found by class, name and signature. Without such a method nothing happens
  // and nothing is logged: false / nullopt tells the caller that the call was skipped.
  bool callStaticVoidMethod(const std::string& cls, const std::string& name, const std::string& sig);
  std::optional<bool> callStaticBooleanMethod(const std::string& cls, const std::string& name,
                                              const std::string& sig);

  // Told of every call, found or not (the headless runner writes these into its event log).
  std::function<void(const std::string& cls, const std::string& name, const std::string& sig, bool found)> onCall;

  // The activity's native callbacks into the game, and the host events that trigger them.
  std::function<void()> volumeOff;
  std::function<void()> volumeOn;
  void notifyFocusLost();
  void notifyFocusGained();

 private:
  using Method = std::variant<std::function<void()>, std::function<bool()>>;
  using Key = std::tuple<std::string, std::string, std::string>;
  const Method* find(const std::string& cls, const std::string& name, const std::string& sig, size_t kind);
  std::map<Key, Method> methods_;
};

}  // namespace eng

#pragma once
// One run of the game on a host: the start-up wiring every host shares. A host makes its engine
// (with its own audio and dialogs), then a GameSession, then runs frames:
//
//   eng::WindowHost host(std::move(engineOptions));         // or the headless or web host
//   game::GameSession session(host.engine(), {"SplashScreen", 1},
//                             {.quit = [&] { host.quit(); }, .isConnected = [] { return true; }});
//   host.onBackground = [&] { session.background(); };
//   host.onForeground = [&] { session.foreground(); };
//   host.run();                                              // frames until the host stops
//   // the session ends before the host: the delegate goes, the scenes stay with the engine
//
// It plays the hosting activity's part (the exit question, whose "yes" calls the host's quit,
// in a kiosk after the parental gate;
// the network check; the network error message; the volume callbacks), then runs start-up
// (launch.h) with the first screen. The screens must be registered before (the executable does
// it once, in game/).

#include <functional>

#include "app/launch.h"

namespace eng {
class Engine;
}

namespace game {

struct HostServices {
  std::function<void()> quit;          // the child said yes to the exit question
  std::function<bool()> isConnected;   // whether a link can be opened now
};

class GameSession {
 public:
  GameSession(eng::Engine& engine, const LaunchOptions& start, HostServices host);
  ~GameSession();  // releases the application delegate
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // The app leaves the foreground (minimised, tab hidden) and comes back.
  void background();
  void foreground();
  // The window loses and gets the focus (the activity's volume callbacks).
  void focusLost();
  void focusGained();
  // The exit question (the back key on the main menu asks it, and in a kiosk the window's close
  // button): "yes" calls the host's quit; in a kiosk (--kiosk) only after the parental gate.
  void askToLeave();

 private:
  eng::Engine& engine_;
  std::function<void()> quit_;
};

}  // namespace game

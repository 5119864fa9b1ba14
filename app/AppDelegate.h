#pragma once
// The application delegate: what the engine calls at start-up and when the app leaves the
// foreground and comes back. It also owns the music and sound switches.

#include <memory>
#include <string>

class AppDelegate {
 public:
  AppDelegate();
  ~AppDelegate();  // shuts the audio engine down

  // Fixes the design resolution and the metrics, applies the stored switches, fills the shared
  // tables and runs the splash screen. Always true.
  bool applicationDidFinishLaunching();
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();

  static void setMusicStatus(float on);
  static void setSoundStatus(float on);

  // The screen start-up runs first: the splash screen, or another for tests and QA.
  static void setFirstScreen(const std::string& name);
};

// The native entry point: makes the delegate and keeps it in the static owner, destroying any
// instance held there before.
AppDelegate* nativeEntryPoint();
// The delegate held by the static owner (null before the entry point ran).
AppDelegate* appDelegate();
// Destroys the held delegate (process end).
void releaseAppDelegate();

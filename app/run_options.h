#pragma once
// What the command line (and a school's defaults file) decide for the whole run, beyond the
// window: sound off, kiosk, no links, easy touch, where finished cars are kept, and where files go.

#include <string>

#include "app/command_line.h"

namespace eng {
struct EngineOptions;
}

namespace game {

struct RunOptions {
  bool mute = false;        // volumes stay at zero; the stored sound switch is not touched
  bool kiosk = false;       // leaving the game needs the parental gate
  bool noLinks = false;     // the more-apps button shows nothing and opens nothing
  std::string picturesDir;  // where finished cars are kept, with a trailing slash; empty: nowhere
  bool easyTouch = false;   // every task works with taps alone (stations/tap_to_place.h)
};

// The options of this run (defaults until a host sets them).
RunOptions& runOptions();

// The run's options from its command line. A window run keeps finished cars in
// "<Pictures>/Garage Pals/" unless told otherwise; a headless run only with --pictures.
RunOptions runOptionsFrom(const CommandLine& options);

// One message when the asset folder is not there at all; the pictures and sounds it should
// hold are then not named one by one.
void reportMissingAssetDir(const std::string& assetDir);

// Where the engine keeps files: with --save-dir everything there (as always); otherwise photos in
// the XDG data folder and settings in the XDG config folder.
void setSavePlaces(const CommandLine& options, eng::EngineOptions& engineOptions);

}  // namespace game

#pragma once
// Keeping the finished cars: when station 5 starts, the finished car as it drives (its body with
// the paint and sticker, the wheels and rims) is saved as a dated PNG in the run's pictures folder
// (runOptions().picturesDir), so a family has every car the child made. Nothing is saved when that
// folder is empty (--no-pictures, or a headless run without --pictures).
//
// The picture is for printing and for any viewer: the car at twice its size on screen, drawn from
// the 2x pictures (the painted body, a picture the game made at one pixel a unit, is scaled up),
// standing on a light floor under a pale sky that the game draws itself, with a little of it
// round the car. The file has no alpha
// channel, so every viewer shows it the same (none shows a black background).
//
// Files are named "2026-12-24 10.15 car 3.png" (local time); when that name is taken,
// "2026-12-24 10.15 car 3 (2).png" and so on: a picture is never overwritten. Each is written
// through a temporary file and renamed into place. A folder that cannot be made or written (a
// file in its place, a dangling link, a read-only disk) or a full disk gives one message; the
// game goes on as if nothing happened, and nothing else is written.

#include <ctime>
#include <string>
#include <string_view>

#include "engine/media/image_codec.h"

namespace eng {
class Node;
}

namespace game {

// Pixels per design unit in a kept picture.
inline constexpr int kPictureScale = 2;
// The backdrop's margins round the car, in parts of the car's height: above and at the sides, and
// the floor in front of the wheels.
inline constexpr double kBackdropSide = 0.05, kBackdropBelow = 0.08;

// The car's picture (premultiplied, transparent around the car) on the game's floor and sky, with
// the margins above and a soft shadow under the wheels: every pixel opaque.
eng::Image onBackdrop(const eng::Image& car);

// The picture's file name for car n at local time `when`; k > 0 adds the counter " (k+1)".
std::string finishedCarFileName(int car, std::time_t when, int k);
// True for a name finishedCarFileName gives ("2026-12-24 10.15 car 3.png", "... car 3 (2).png").
bool isFinishedCarFileName(std::string_view name);

// Clears away the half-written pictures that a game killed while keeping one left in the
// pictures folder: only temporaries of the game's own names, never one another game is still
// writing. Nothing without a folder.
void clearLeftoverPictures(const std::string& folder);

// Draws `carBody` (the body node and everything it carries) into a picture of kPictureScale times
// its own size with the 2x pictures, puts it on the backdrop and saves it into the pictures
// folder; nothing without a folder. A failure is logged. The node is left exactly as it was.
//
// Where the engine's picture saves run ahead (a window), the 2x pictures are read and the file is
// encoded and written on the worker, and only the drawing holds a frame; the result reaches
// PictureSaves::onSaved a few frames later (PictureSaves::finish() waits for it). Otherwise all of
// it is done before this returns.
void keepFinishedCar(eng::Node* carBody, int car);

}  // namespace game

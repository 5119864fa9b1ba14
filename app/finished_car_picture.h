#pragma once
// Keeping the finished cars: when station 5 starts, the finished car as it drives (its body with
// the paint and sticker, the wheels and rims, on a transparent background) is saved as a dated
// PNG in the run's pictures folder (runOptions().picturesDir), so a family has every car the
// child made. Nothing is saved when that folder is empty (--no-pictures, or a headless run
// without --pictures).
//
// Files are named "2026-12-24 10.15 car 3.png" (local time); when that name is taken,
// "2026-12-24 10.15 car 3 (2).png" and so on: a picture is never overwritten. Each is written
// through a temporary file and renamed into place. A folder that cannot be made or a full disk
// gives one message; the game goes on as if nothing happened.

#include <ctime>
#include <string>

namespace eng {
class Node;
}

namespace game {

// The picture's file name for car n at local time `when`; k > 0 adds the counter " (k+1)".
std::string finishedCarFileName(int car, std::time_t when, int k);

// Draws `carBody` (the body node and everything it carries) into a picture of its own size and
// saves it into the pictures folder. Returns the path written, or "" (no folder, or a failure,
// which is logged). The node is left exactly as it was.
std::string keepFinishedCar(eng::Node* carBody, int car);

}  // namespace game

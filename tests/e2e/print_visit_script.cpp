// Prints the script of a whole visit, for demos and the README's pictures:
//   print_visit_script CAR ASSET_DIR [SHOT_DIR] [--taps]
// With SHOT_DIR the script also takes a screenshot of the menu, car selection and each station;
// with --taps it plays with taps alone, for a run with --easy-touch.

#include <cstdlib>
#include <iostream>
#include <string>

#include "visit_script.h"

int main(int argc, char** argv) {
  bool taps = argc > 3 && std::string(argv[argc - 1]) == "--taps";
  if (taps) --argc;
  if (argc < 3) {
    std::cerr << "usage: print_visit_script CAR ASSET_DIR [SHOT_DIR] [--taps]\n";
    return 2;
  }
  int car = std::atoi(argv[1]);
  if (!gamedata::isCarNumber(car)) {
    std::cerr << "print_visit_script: car \"" << argv[1] << "\" is not a number from 1 to " << gamedata::kCarCount << "\n";
    return 2;
  }
  e2e::Pictures pics(argv[2]);
  if (pics.size(game::bodyImage(car)).width == 0) {
    std::cerr << "print_visit_script: no pictures in \"" << argv[2] << "\"\n";
    return 2;
  }
  e2e::ScriptBuilder s;
  if (argc > 3) s.shotDir = argv[3];
  e2e::startToCarSelection(s);
  e2e::visit(s, car, pics, {4, 7, 2, taps ? e2e::Hands::taps : e2e::Hands::drags});
  std::cout << s.text();
  return 0;
}

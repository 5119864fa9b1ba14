#pragma once
// What the executable does before anything else, each system its own way (program_start_posix.cpp,
// program_start_windows.cpp).

#include <string>
#include <vector>

namespace eng {

// Readies the standard streams and gives the command line's arguments after the program's name,
// in UTF-8. On Windows the game is a GUI program, which gets no console of its own: started from
// a console window, it writes its output and errors there (unless they are redirected already),
// and its arguments come from the wide command line, so a name outside the code page survives.
// On POSIX the arguments are argv's and the streams are left as they are; a write past the file
// size limit fails as an ordinary write (SIGXFSZ is ignored).
std::vector<std::string> startProgram(int argc, char** argv);

}  // namespace eng

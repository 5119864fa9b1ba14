#pragma once
// Two small questions each system answers its own way (system_info_posix.cpp,
// system_info_windows.cpp): the local time of day, and how much memory the game holds.

#include <cstddef>
#include <ctime>

namespace eng {

// The local time at `when`, as the system's time zone gives it (thread-safe, unlike localtime).
std::tm localTime(std::time_t when);

// The heap bytes the game holds now, for the headless runner's memory events: malloc's figure on
// Linux (the sanitizer's own count in a sanitized build), the process's private committed bytes
// on Windows, which has no cheap count of the heap alone.
std::size_t heapBytesInUse();

}  // namespace eng

// Sanitized builds only (CMake adds this file when GP_SANITIZE is on): libraries that SDL and the
// graphics drivers load while the game runs stay mapped until the process ends.
//
// LeakSanitizer looks for leaks after main returns. A library unloaded before then takes its
// globals with it, so the blocks they still pointed to show up as leaks of an "<unknown module>"
// that no suppression can name. With every library still mapped the only leak left at quit is
// libdbus's own, which scripts/lsan-suppressions.txt names.

extern "C" int dlclose(void*) { return 0; }

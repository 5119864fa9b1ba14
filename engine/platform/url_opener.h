#pragma once
// Opening a link out of the game with the system's browser: which links may go is decided the
// same way everywhere (url_opener.cpp); how they are opened is one source file per system
// (url_opener_posix.cpp: the xdg-open program; url_opener_windows.cpp: the shell's own handler).

#include <string>

namespace eng {

// True only for http:// and https:// URLs (scheme in any case) with a non-empty host and without
// spaces or control characters. Everything else (file:, javascript:, data:, empty ...) is refused.
bool isOpenableUrl(const std::string& url);

// Hands the URL to the system. With no program given: on Linux `xdg-open url`, on Windows the
// shell's handler for links (ShellExecuteW). With a program: `program url`. Never through a
// shell: the URL is one argument of its own, so nothing in it is ever run as a command. Does not
// wait for the program; on POSIX a helper thread reaps it. Refuses a URL that isOpenableUrl
// rejects. Returns false, with one message, when the URL is refused or the program cannot be
// started. The program can be replaced for tests.
bool openUrlWithSystem(const std::string& url, const std::string& program = {});

}  // namespace eng

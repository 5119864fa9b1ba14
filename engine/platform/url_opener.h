#pragma once
// Opening a link out of the game with the system's browser.

#include <string>

namespace eng {

// True only for http:// and https:// URLs (scheme in any case) with a non-empty host and without
// spaces or control characters. Everything else (file:, javascript:, data:, empty ...) is refused.
bool isOpenableUrl(const std::string& url);

// Starts `program url` (xdg-open by default) without a shell: the URL is one argument of its own,
// so nothing in it is ever run as a command. Does not wait for the program; a helper thread reaps it.
// Refuses a URL that isOpenableUrl rejects. Returns false, with one message, when the URL is refused
// or the program cannot be started. The program can be replaced for tests.
bool openUrlWithSystem(const std::string& url, const std::string& program = "xdg-open");

}  // namespace eng

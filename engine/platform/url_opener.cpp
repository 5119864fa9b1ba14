#include "engine/platform/url_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace eng {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool isOpenableUrl(const std::string& url) {
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;  // control characters and spaces
  }
  std::string_view rest = url;
  if (startsWithNoCase(rest, "https://")) rest.remove_prefix(8);
  else if (startsWithNoCase(rest, "http://")) rest.remove_prefix(7);
  else return false;
  // The authority runs up to the path, query or fragment: [user@]host[:port].
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {  // an IPv6 literal
    auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(1, close - 1);
  } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  return !host.empty();
}

bool openUrlWithSystem(const std::string& url, const std::string& program) {
  if (!isOpenableUrl(url)) {
    log::error("refused to open \"" + url + "\": only http and https links are opened");
    return false;
  }
#ifdef __EMSCRIPTEN__
  // A browser page starts no programs: its host opens links itself (Engine::urlOpener).
  (void)program;
  log::error("cannot open \"" + url + "\": the browser build opens links through its page");
  return false;
#else
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with no blocked signals and default SIGPIPE handling, whatever the game set.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string prog = program, arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, prog.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    log::error("cannot open \"" + url + "\": cannot start " + program + ": " + std::strerror(err));
    return false;
  }
  // Reap the opener whenever it ends, without blocking the game or touching SIGCHLD.
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the opener stays a zombie until the game ends, which harms nothing.
  }
  return true;
#endif
}

}  // namespace eng

// Opening a link on POSIX: the opener program (xdg-open) started without a shell.
#include "engine/platform/url_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace eng {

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

  std::string prog = program.empty() ? "xdg-open" : program, arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int err = posix_spawnp(&pid, prog.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    log::error("cannot open \"" + url + "\": cannot start " + prog + ": " + std::strerror(err));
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

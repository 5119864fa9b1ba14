#pragma once
// Small helpers shared by the platform and media tests: a scratch directory that is removed
// afterwards, and a log listener that collects error messages.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "support/test_system.h"

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir() : path_(makeTempDir("gp-test-")) {}
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The directory with a trailing slash, plus name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Collects error messages for as long as it lives, and keeps them off stderr.
class ErrorLog {
 public:
  ErrorLog() {
    eng::log::setEchoToStderr(false);
    id_ = eng::log::addSink([this](eng::log::Level level, const std::string& message) {
      if (level == eng::log::Level::error) messages.push_back(message);
    });
  }
  ~ErrorLog() {
    eng::log::removeSink(id_);
    eng::log::setEchoToStderr(true);
  }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  size_t count() const { return messages.size(); }
  std::string joined() const {
    std::string all;
    for (const auto& m : messages) all += m + "\n";
    return all;
  }
  std::vector<std::string> messages;

 private:
  int id_ = 0;
};

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace testing_support

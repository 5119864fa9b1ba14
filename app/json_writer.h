#pragma once
// A small JSON writer for the event log and scene dumps: objects built field by field.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/printable_text.h"

namespace game {

using eng::utf8SequenceAt;

std::string jsonString(const std::string& s);
// Up to `decimals` places, trailing zeros trimmed (1.5, 2.0).
std::string jsonNumber(double v, int decimals = 3);
// Exactly `decimals` places (1.500).
std::string jsonFixed(double v, int decimals = 3);

class JsonObject {
 public:
  JsonObject& field(const std::string& key, const std::string& value) { return raw(key, jsonString(value)); }
  JsonObject& field(const std::string& key, const char* value) { return raw(key, jsonString(value)); }
  JsonObject& field(const std::string& key, bool value) { return raw(key, value ? "true" : "false"); }
  JsonObject& field(const std::string& key, int value) { return raw(key, std::to_string(value)); }
  JsonObject& field(const std::string& key, unsigned value) { return raw(key, std::to_string(value)); }
  JsonObject& field(const std::string& key, double value, int decimals = 3) {
    return raw(key, jsonNumber(value, decimals));
  }
  JsonObject& raw(const std::string& key, const std::string& json) {
    body_ += (body_.empty() ? "" : ",") + jsonString(key) + ":" + json;
    return *this;
  }
  std::string str() const { return "{" + body_ + "}"; }

 private:
  std::string body_;
};

}  // namespace game

#pragma once
// XML property lists, the format particle editors (and many other tools) write:
//
//   <plist version="1.0"><dict>
//     <key>maxParticles</key><integer>120</integer>
//     <key>textureFileName</key><string>spark.png</string>
//   </dict></plist>
//
// Parsed with pugixml into a small tree of values. Dictionaries keep the order of the file; when
// a key is written twice, the later value is the one that counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class PlistValue;
using PlistArray = std::vector<PlistValue>;

class PlistDict {
 public:
  // The value of a key, or null when the key is absent. The last entry of a repeated key wins.
  const PlistValue* find(std::string_view key) const;
  void add(std::string key, PlistValue value);
  std::size_t size() const;  // defined below, where PlistValue is complete
  bool empty() const;
  const std::vector<std::pair<std::string, PlistValue>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, PlistValue>> entries_;
};

class PlistValue {
 public:
  enum class Type { string, integer, real, boolean, data, date, array, dict };

  static PlistValue string(std::string s) { return PlistValue(Type::string, std::move(s)); }
  static PlistValue date(std::string s) { return PlistValue(Type::date, std::move(s)); }
  static PlistValue integer(long long v) { return PlistValue(Type::integer, v); }
  static PlistValue real(double v) { return PlistValue(Type::real, v); }
  static PlistValue boolean(bool v) { return PlistValue(Type::boolean, v); }
  static PlistValue data(std::vector<std::uint8_t> bytes) { return PlistValue(Type::data, std::move(bytes)); }
  static PlistValue array(PlistArray a) { return PlistValue(Type::array, std::move(a)); }
  static PlistValue dict(PlistDict d) { return PlistValue(Type::dict, std::move(d)); }

  Type type() const { return type_; }

  // A number from <integer>, <real>, <true/>/<false/> (1 and 0), or a <string> that holds
  // nothing but a number (some editors write numbers as strings). Otherwise nullopt.
  std::optional<double> asNumber() const;
  // The text of a <string> or <date>; null for other types.
  const std::string* asString() const;
  const std::vector<std::uint8_t>* asData() const;
  const PlistArray* asArray() const;
  const PlistDict* asDict() const;

 private:
  using Storage = std::variant<std::string, long long, double, bool, std::vector<std::uint8_t>,
                               PlistArray, PlistDict>;
  PlistValue(Type t, Storage s) : type_(t), value_(std::move(s)) {}

  Type type_;
  Storage value_;
};

inline std::size_t PlistDict::size() const { return entries_.size(); }
inline bool PlistDict::empty() const { return entries_.empty(); }

// Parses an XML property list held in memory. The document element is <plist> holding one value,
// or a bare value element. On failure returns nullopt and, when error is given, says what is wrong
// and where (pugixml's description with the byte offset, or the element that is out of place).
std::optional<PlistValue> parsePropertyList(std::string_view xml, std::string* error = nullptr);

// Standard base64 (RFC 4648, '+' and '/'), as in <data> elements and embedded textures. Whitespace
// is skipped and padding is optional; any other stray character makes it fail (nullopt).
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace eng

/*
 * Reads XML property lists into a tree of values, and unpacks base64. parsePropertyList() lets
 * pugixml build the document, steps inside a <plist> wrapper if there is one, and hands the value
 * element to a Reader, which works by recursion: value() chooses by element name, and dict() pairs
 * keys with what value() returns for them. The first failure leaves its message in the Reader and
 * travels up as nullopt, so a partial tree is never returned.
 */
#include "engine/media/property_list.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "engine/core/number_text.h"

namespace eng {

const PlistValue* PlistDict::find(std::string_view key) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

// Appends without looking for the key, so a repeated key stays in entries() and counts in size()
// each time; find() searches from the back to settle which one holds.
void PlistDict::add(std::string key, PlistValue value) { entries_.emplace_back(std::move(key), std::move(value)); }

namespace {

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

template <class T>
std::optional<T> parseNumber(std::string_view text) {
  text = trim(text);
  // One plus sign is dropped, so "+12" goes on as "12"; a lone "+" becomes empty and is refused by
  // the next test.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  return eng::parseNumberText<T>(text);
}

}  // namespace

std::optional<double> PlistValue::asNumber() const {
  switch (type_) {
    // A double holds whole numbers exactly only up to 2^53, so larger integers may come back
    // rounded.
    case Type::integer: return static_cast<double>(std::get<long long>(value_));
    case Type::real: return std::get<double>(value_);
    case Type::boolean: return std::get<bool>(value_) ? 1.0 : 0.0;
    case Type::string: return parseNumber<double>(std::get<std::string>(value_));
    default: return std::nullopt;
  }
}

const std::string* PlistValue::asString() const {
  // Strings and dates share one alternative of the variant, so type_ is what tells them apart. The
  // pointer leads into this value and is good only as long as the value is neither changed nor
  // destroyed.
  return type_ == Type::string || type_ == Type::date ? &std::get<std::string>(value_) : nullptr;
}
const std::vector<std::uint8_t>* PlistValue::asData() const {
  return type_ == Type::data ? &std::get<std::vector<std::uint8_t>>(value_) : nullptr;
}
const PlistArray* PlistValue::asArray() const {
  return type_ == Type::array ? &std::get<PlistArray>(value_) : nullptr;
}
const PlistDict* PlistValue::asDict() const {
  return type_ == Type::dict ? &std::get<PlistDict>(value_) : nullptr;
}

// Gathers four characters of 6 bits each into 24 bits, then writes three bytes, high one first.
// "TWFu" gives 19, 22, 5, 46, which join to 0x4D616E and come out as 4D 61 6E, "Man". Empty text
// gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  static const std::array<std::int8_t, 256> table = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Indexed through unsigned char, here and in the lookup below, because a plain char may be
    // negative. Entries left at -1 mark characters outside the alphabet.
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return t;
  }();
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;  // 6-bit groups gathered
  bool padding = false;
  for (char ch : text) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') continue;
    if (ch == '=') {
      padding = true;
      continue;
    }
    int v = table[static_cast<unsigned char>(ch)];
    if (v < 0 || padding) return std::nullopt;  // a stray character, or data after the padding
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 1) return std::nullopt;  // six bits cannot make a byte
  // Two groups hold 12 bits: the upper 8 are the byte and the lower 4 are dropped. "TQ" gives 19
  // and 16, so bits is 1232, and 1232 >> 4 is 77, "M".
  if (count == 2) out.push_back(static_cast<std::uint8_t>(bits >> 4));
  // Three groups hold 18 bits, which make two bytes with 2 bits dropped. "TWE" gives 79236:
  // shifted by 10 it is 77, "M", and shifted by 2 its low byte is 97, "a".
  if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  }
  return out;
}

namespace {

// Deeper nesting than this is taken as a damaged file, not as data.
constexpr int kMaxDepth = 64;

// Serves one parse. The view must cover the same text the document was loaded from and outlive the
// Reader, since node offsets are counted in it to find line numbers.
class Reader {
 public:
  explicit Reader(std::string_view xml) : xml_(xml) {}

  std::optional<PlistValue> value(const pugi::xml_node& node, int depth) {
    // The root has depth 0, so a value at depth 64 still passes and one at 65 fails. Testing
    // before going down bounds the recursion, and so the stack it takes.
    if (depth > kMaxDepth) return fail(node, "nested too deeply");
    const char* name = node.name();
    if (!std::strcmp(name, "dict")) return dict(node, depth);
    if (!std::strcmp(name, "array")) {
      PlistArray items;
      for (auto child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        auto v = value(child, depth + 1);
        // The inner call has already set error; calling fail() here would replace the exact place
        // with a vaguer one.
        if (!v) return std::nullopt;
        items.push_back(std::move(*v));
      }
      return PlistValue::array(std::move(items));
    }
    if (!std::strcmp(name, "string")) return PlistValue::string(text(node));
    if (!std::strcmp(name, "date")) return PlistValue::date(text(node));
    if (!std::strcmp(name, "integer")) {
      if (auto v = parseNumber<long long>(text(node))) return PlistValue::integer(*v);
      return fail(node, "not a whole number: \"" + text(node) + "\"");
    }
    if (!std::strcmp(name, "real")) {
      if (auto v = parseNumber<double>(text(node))) return PlistValue::real(*v);
      return fail(node, "not a number: \"" + text(node) + "\"");
    }
    if (!std::strcmp(name, "true")) return PlistValue::boolean(true);
    if (!std::strcmp(name, "false")) return PlistValue::boolean(false);
    if (!std::strcmp(name, "data")) {
      if (auto bytes = decodeBase64(text(node))) return PlistValue::data(std::move(*bytes));
      return fail(node, "<data> is not base64");
    }
    return fail(node, std::string("unknown element <") + name + ">");
  }

  std::string error;

 private:
  // Expects keys and values by turns. key is set only between a <key> and its value, so a second
  // key, a value without a key and a key left at the end are each caught by looking at it.
  std::optional<PlistValue> dict(const pugi::xml_node& node, int depth) {
    PlistDict d;
    std::optional<std::string> key;
    for (auto child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (!std::strcmp(child.name(), "key")) {
        if (key) return fail(child, "<key>" + *key + "</key> has no value");
        key = text(child);
        continue;
      }
      if (!key) return fail(child, std::string("<") + child.name() + "> in a <dict> without a <key>");
      auto v = value(child, depth + 1);
      if (!v) return std::nullopt;
      d.add(std::move(*key), std::move(*v));
      // Moving the string out leaves the optional still set; without the reset the next <key>
      // would be taken for a second key in a row.
      key.reset();
    }
    if (key) return fail(node, "<key>" + *key + "</key> has no value");
    return PlistValue::dict(std::move(d));
  }

  // All character data of an element (plain text and CDATA sections), entities resolved.
  static std::string text(const pugi::xml_node& node) {
    std::string s;
    for (auto child : node.children())
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) s += child.value();
    return s;
  }

  // Returns the empty result so that callers can write return fail(...) whatever went wrong.
  std::optional<PlistValue> fail(const pugi::xml_node& node, const std::string& what) {
    error = what + lineOf(node);
    return std::nullopt;
  }

  std::string lineOf(const pugi::xml_node& node) const {
    auto offset = node.offset_debug();
    if (offset < 0 || static_cast<std::size_t>(offset) > xml_.size()) return {};
    auto line = 1 + std::count(xml_.begin(), xml_.begin() + offset, '\n');
    return " (line " + std::to_string(line) + ")";
  }

  std::string_view xml_;
};

}  // namespace

std::optional<PlistValue> parsePropertyList(std::string_view xml, std::string* error) {
  auto report = [&](std::string message) -> std::optional<PlistValue> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  pugi::xml_document doc;
  // parse_ws_pcdata_single keeps text made only of whitespace when it is all an element holds, so
  // <string> </string> stays one space instead of becoming empty.
  auto result = doc.load_buffer(xml.data(), xml.size(),
                                pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result) {
    auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
    // The offset is held within the text at both ends, so the count below cannot run outside it.
    offset = std::min(offset, xml.size());
    auto line = 1 + std::count(xml.begin(), xml.begin() + offset, '\n');
    return report(std::string("XML error: ") + result.description() + " (line " + std::to_string(line) + ")");
  }
  pugi::xml_node root = doc.document_element();
  if (!root) return report("no XML element");
  if (!std::strcmp(root.name(), "plist")) {
    pugi::xml_node first;
    for (auto child : root.children()) {
      if (child.type() != pugi::node_element) continue;
      if (first) return report("<plist> holds more than one value");
      first = child;
    }
    if (!first) return report("<plist> is empty");
    root = first;
  }
  Reader reader(xml);
  auto value = reader.value(root, 0);
  if (!value) return report(reader.error);
  return value;
}

}  // namespace eng

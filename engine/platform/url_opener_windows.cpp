// Opening a link on Windows: the shell's handler for http and https links (ShellExecuteW), or a
// given program started without a shell.
#include "engine/platform/url_opener.h"

#include "engine/platform/windows_text.h"

#include <shellapi.h>

#include "engine/core/log.h"

namespace eng {
namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The link with every character outside the URL's own set percent-encoded. The handler is a
// command line in the registry with the link put in its place ("%1"): a quote or a caret the link
// brought along could change what that command does. Encoded, the link means the same to any web
// server; an escape it already has ("%20") stays as it is.
std::wstring safeLink(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    char ch = url[i];
    auto c = static_cast<unsigned char>(ch);
    bool escape = ch == '%' && i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]);
    bool plain = escape || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("-._~:/?#[]@!$&'()*+,;=").find(ch) != std::string_view::npos;
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return windows::widen(out);
}

// One argument as the C runtime's command-line parser reads it back: in quotes, with the
// backslashes before a quote doubled and the quote itself escaped.
std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

bool openUrlWithSystem(const std::string& url, const std::string& program) {
  if (!isOpenableUrl(url)) {
    log::error("refused to open \"" + url + "\": only http and https links are opened");
    return false;
  }
  std::wstring link = safeLink(url);
  if (program.empty()) {
    // ShellExecuteW's result is above 32 on success, an error code at or below it.
    auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return true;
    log::error("cannot open \"" + url + "\": the system has no program for links (" +
               windows::systemMessage(static_cast<DWORD>(result)) + ")");
    return false;
  }
  std::wstring exe = windows::widen(program);
  std::wstring commandLine = quoted(exe) + L" " + quoted(link);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    log::error("cannot open \"" + url + "\": cannot start " + program + ": " + windows::systemMessage(::GetLastError()));
    return false;
  }
  // Nothing to reap on Windows: the handles go, the program runs on.
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace eng

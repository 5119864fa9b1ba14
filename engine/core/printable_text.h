#pragma once
// Text from outside the game (arguments, file and folder names, lines of a file) shown to a
// person: on a terminal, a control character or a stray byte could move the cursor, change the
// colours or cut the line short, so each is written as an escape instead, the way the event log
// writes them: \n \r \t, \u00XX for the other control characters (NUL, ESC, DEL and the C1 controls
// U+0080 to U+009F too), \xHH for a byte that is not part of well-formed UTF-8. Everything else,
// a backslash included, stays as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// The length of the well-formed UTF-8 sequence of two to four bytes that starts at s[i], or 0
// when there is none (a byte below 0x80, a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceAt(std::string_view s, std::size_t i);

// s with every control character and stray byte escaped (see above).
std::string printableText(std::string_view s);

}  // namespace eng

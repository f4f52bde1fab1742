// Texts the tests build their cases from.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The same text with every newline written as CR LF: the CR LF twin of a
// file of plain newlines.
inline std::string crlf(std::string_view text) {
    std::string twin;
    twin.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            twin += '\r';
        twin += c;
    }
    return twin;
}

} // namespace testing_support

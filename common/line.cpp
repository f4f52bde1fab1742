/*
 * Finds where the last line of a run starts by searching backwards for a newline, past the run's
 * own final one.
 */
#include "line.hpp"

#include "system.hpp"

namespace seq {

std::size_t last_line_start(std::string_view lines) {
    if (lines.empty())
        return 0;
    std::size_t before_end = lines.back() == '\n' ? lines.size() - 1 : lines.size();
    const char* nl = sys::find_last(lines.data(), '\n', before_end);
    return nl == nullptr ? 0 : static_cast<std::size_t>(nl - lines.data()) + 1;
}

} // namespace seq

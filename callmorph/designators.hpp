#pragma once
// Picture designators: the couple number, letter and facing mark that stand
// for a dancer in a picture, and the mapping of each dancer mode.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "scan.hpp"

namespace callmorph {

inline bool is_couple_number(char c) {
    return c >= '1' && c <= '4';
}
inline bool is_designator_letter(char c) {
    return c == 'B' || c == 'G';
}
inline bool is_facing_mark(char c) {
    return c == '^' || c == 'V' || c == '<' || c == '>';
}

// True when the facing mark of a picture designator stands at `at` (2 or
// later) of a line.
inline bool designator_mark_at(const char* line, std::size_t at) {
    return is_facing_mark(line[at]) && is_designator_letter(line[at - 1]) &&
           is_couple_number(line[at - 2]);
}

// True when the line holds a picture designator: a picture line. The test
// of a line end-free text; a run of whole lines may be tested at once, as no
// designator takes in a byte of a line end.
inline bool has_picture_designator(std::string_view text) {
    return seq::scan::next_designator_mark(text, 0) != std::string_view::npos;
}

// Calls `found(i)` for the letter position i of every picture designator
// of a text, from left to right. `found` must not change the text.
template <class Found> void for_each_designator(std::string_view text, Found found) {
    std::array<std::size_t, 64> marks;
    for (std::size_t from = 0;;) {
        std::size_t count = seq::scan::designator_marks(text, from, marks);
        for (std::size_t k = 0; k < count; ++k)
            found(marks[k] - 1);
        if (count < marks.size())
            return;
        from = marks.back() + 1;
    }
}

// Writes to `to` the couple number and letter that the designator at `from`
// becomes under the dancer mode (1 to 15, or 0 for no change).
void map_designator(int dancer_mode, const char* from, char* to);

// The text with the picture designators remapped for the dancer mode, in
// `buf`; false, leaving `buf` alone, when that changes nothing. No mapping
// makes or unmakes a designator, so the designators of the text as read
// are the ones to map.
bool remap_designators(int dancer_mode, std::string_view text, std::string& buf);

} // namespace callmorph

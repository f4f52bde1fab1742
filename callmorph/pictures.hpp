#pragma once
// Picture removal ("rmpic") and lowering ("lower").

#include <cstddef>
#include <string>
#include <string_view>

#include "line_loop.hpp"
#include "writer.hpp"

namespace callmorph {

// The lowering rule at position i of a line whose byte there is not the
// letter of a picture designator: a capital becomes small, unless it is
// the "V" facing mark of a designator.
void apply_lowering_rule(char* line, std::size_t i);

// The text with every capital lowered but the letter and a "V" facing mark
// of each picture designator, and those designators remapped for the
// dancer mode (0 for none), in `buf`.
void lower_text(int dancer_mode, std::string_view text, std::string& buf);

// Picture removal over a whole run: drops the empty lines, picture lines
// and dots lines, and writes the others unchanged.
void remove_pictures(const Run& run, seq::Writer& out);

} // namespace callmorph

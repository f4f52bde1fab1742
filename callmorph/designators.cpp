// The fifteen dancer modes: what each makes of the designators of a
// picture. Only picture designators, those with a facing mark, change; the
// mark itself never does.

#include "designators.hpp"

#include <cstring>

#include "callmorph.hpp"

namespace callmorph {

namespace {

// For each dancer mode, what the designators 1B 2B 3B 4B 1G 2G 3G 4G become.
// Mode 0 is the identity.
constexpr char designator_map[16][8][3] = {
    {"1B", "2B", "3B", "4B", "1G", "2G", "3G", "4G"}, //  0 none
    {"3B", "4B", "1B", "2B", "3G", "4G", "1G", "2G"}, //  1 all
    {"3B", "2B", "1B", "4B", "3G", "2G", "1G", "4G"}, //  2 heads
    {"1B", "4B", "3B", "2B", "1G", "4G", "3G", "2G"}, //  3 sides
    {"3B", "2B", "1B", "4B", "1G", "2G", "3G", "4G"}, //  4 headboys
    {"1B", "2B", "3B", "4B", "3G", "2G", "1G", "4G"}, //  5 headgirls
    {"1B", "4B", "3B", "2B", "1G", "2G", "3G", "4G"}, //  6 sideboys
    {"1B", "2B", "3B", "4B", "1G", "4G", "3G", "2G"}, //  7 sidegirls
    {"3B", "4B", "1B", "2B", "1G", "2G", "3G", "4G"}, //  8 boys
    {"1B", "2B", "3B", "4B", "3G", "4G", "1G", "2G"}, //  9 girls
    {"4B", "1B", "2B", "3B", "4G", "1G", "2G", "3G"}, // 10 mn1
    {"4B", "1B", "2B", "3B", "1G", "2G", "3G", "4G"}, // 11 boysmn1
    {"1B", "2B", "3B", "4B", "4G", "1G", "2G", "3G"}, // 12 girlsmn1
    {"1G", "2G", "3G", "4G", "1B", "2B", "3B", "4B"}, // 13 partner
    {"1G", "2B", "3G", "4B", "1B", "2G", "3B", "4G"}, // 14 headpartner
    {"1B", "2G", "3B", "4G", "1G", "2B", "3G", "4B"}, // 15 sidepartner
};

} // namespace

void map_designator(int dancer_mode, const char* from, char* to) {
    const char* pair = designator_map[dancer_mode][(from[0] - '1') + (from[1] == 'G' ? 4 : 0)];
    std::memcpy(to, pair, 2);
}

bool is_picture_designator(std::string_view line, std::size_t i) {
    return i >= 1 && i + 2 <= line.size() && designator_mark_at(line.data(), i + 1);
}

void remap_designator(int dancer_mode, char* line, std::size_t i) {
    // The mapping table is indexed by the couple number and the letter, so
    // anything else is left alone.
    if (dancer_mode < 0 || dancer_mode > 15 || i == 0 || !is_couple_number(line[i - 1]) ||
        !is_designator_letter(line[i]))
        return;
    map_designator(dancer_mode, line + i - 1, line + i - 1);
}

bool remap_designators(int dancer_mode, std::string_view text, std::string& buf) {
    if (dancer_mode == 0)
        return false;
    bool copied = false;
    for_each_designator(text, [&](std::size_t i) {
        if (!copied) {
            buf.assign(text);
            copied = true;
        }
        map_designator(dancer_mode, text.data() + i - 1, buf.data() + i - 1);
    });
    return copied;
}

} // namespace callmorph

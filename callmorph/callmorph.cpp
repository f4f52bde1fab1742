// The command line: the keywords looked up, the choice of operation, the
// help and usage texts, and the program that runs the operation chosen.

#include "callmorph.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "help.hpp"

namespace callmorph {

namespace {

// What --help says each operation keyword does, in the order it says it.
struct OperationHelp {
    std::string_view word;
    std::string_view what;
};
constexpr OperationHelp operation_help[] = {
    {"rmpic", "remove the pictures, the dots lines and the empty lines"},
    {"lower", "lower the capitals outside the pictures"},
    {"switchhs", "exchange the words for heads and sides"},
    {"join", "squeeze every run of empty lines into one"},
    {"add1", "add one to the number at the end of the first line"},
};

// Every operation keyword of the table has its line in the help, and every
// line of the help is a keyword of the table.
constexpr bool every_operation_helped() {
    std::size_t operations = 0;
    for (const Keyword& keyword : keywords) {
        if (keyword.flag == nullptr)
            continue;
        ++operations;
        auto helps = [&](const OperationHelp& help) { return help.word == keyword.word; };
        if (std::count_if(std::begin(operation_help), std::end(operation_help), helps) != 1)
            return false;
    }
    return operations == std::size(operation_help);
}
static_assert(every_operation_helped(), "the help has a line for each operation keyword");

// The help. The dancer keywords are listed by the mode they choose, in the
// order of the table within a mode but the spellings that need quotes last,
// in lines filled up to `width` columns.
std::string make_help_text() {
    constexpr std::size_t width = 76;
    constexpr std::string_view indent = "  ";
    std::string text = "Usage: callmorph KEYWORD\n"
                       "       rmpic\n"
                       "       callmorph --help | --version\n"
                       "Rewrites call text from standard input to standard output; the keyword\n"
                       "chooses how:\n";

    std::vector<Keyword> dancers;
    for (const Keyword& keyword : keywords)
        if (keyword.flag == nullptr)
            dancers.push_back(keyword);
    auto quoted = [](const Keyword& keyword) {
        return keyword.word.find(' ') != std::string_view::npos;
    };
    std::stable_sort(dancers.begin(), dancers.end(), [&](const Keyword& a, const Keyword& b) {
        return a.dancer_mode != b.dancer_mode ? a.dancer_mode < b.dancer_mode
                                              : !quoted(a) && quoted(b);
    });
    std::string line(indent);
    for (std::size_t k = 0; k < dancers.size(); ++k) {
        std::string name(dancers[k].word);
        if (quoted(dancers[k]))
            name = '"' + name + '"';
        if (k + 1 < dancers.size())
            name += ',';
        if (line.size() > indent.size() && line.size() + 1 + name.size() > width) {
            text.append(line).append("\n");
            line = indent;
        }
        if (line.size() > indent.size())
            line += ' ';
        line += name;
    }
    text.append(line).append("\n");

    // A keyword and what it does, the text in a column of its own.
    auto entry = [&](std::string_view word, std::string_view what) {
        constexpr std::size_t column = 13;
        std::string start = std::string(indent).append(word);
        start.resize(std::max(column, start.size() + 1), ' ');
        text.append(start).append(what).append("\n");
    };
    entry("", "move the dancers of every picture, as the keyword says");
    for (const OperationHelp& help : operation_help)
        entry(help.word, help.what);
    text += "Started without arguments under a name that contains \"rmpic\", it removes\n"
            "the pictures.\n";
    entry("--help", "this text");
    entry("--version", "the version of the suite");
    return text;
}

// Picture removal is chosen by a name as well as by its keyword.
constexpr std::string_view picture_removal_name = "rmpic";

// A keyword further than this from a word is not offered for it.
constexpr std::size_t hint_distance = 2;

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// How many letters must be inserted, removed or changed to make `word` of
// `keyword`, letters compared without regard to case; any count above
// hint_distance is given as hint_distance + 1. Keywords are short, so one
// row of the table of distances fits on the stack.
std::size_t distance(std::string_view word, std::string_view keyword) {
    constexpr std::size_t too_far = hint_distance + 1;
    std::size_t longer = std::max(word.size(), keyword.size());
    if (longer - std::min(word.size(), keyword.size()) > hint_distance)
        return too_far;
    std::array<std::size_t, 16> row{}; // row[j]: from the word so far to keyword[0, j)
    if (keyword.size() >= row.size())
        return too_far;
    for (std::size_t j = 0; j <= keyword.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= word.size(); ++i) {
        std::size_t diagonal = row[0]; // from word[0, i - 1) to keyword[0, j - 1)
        row[0] = i;
        std::size_t best = row[0];
        for (std::size_t j = 1; j <= keyword.size(); ++j) {
            std::size_t changed =
                diagonal + (lowered(word[i - 1]) == lowered(keyword[j - 1]) ? 0 : 1);
            diagonal = row[j];
            row[j] = std::min({changed, row[j] + 1, row[j - 1] + 1});
            best = std::min(best, row[j]);
        }
        if (best > hint_distance)
            return too_far;
    }
    return std::min(row[keyword.size()], too_far);
}

} // namespace

std::string unknown_keyword_message(std::string_view word) {
    std::string message = "unknown keyword: ";
    message.append(word);
    const Keyword* nearest = nullptr;
    std::size_t nearest_distance = hint_distance + 1;
    for (const Keyword& keyword : keywords) {
        std::size_t d = distance(word, keyword.word);
        if (d < nearest_distance) {
            nearest = &keyword;
            nearest_distance = d;
        }
    }
    if (nearest != nullptr)
        message.append(" (did you mean ").append(nearest->word).append("?)");
    return message;
}

Settings parse_arguments(std::string_view invocation_name, std::span<const std::string_view> args) {
    Settings settings;
    for (std::string_view arg : args) {
        for (const Keyword& keyword : keywords) {
            if (arg != keyword.word)
                continue;
            if (keyword.flag != nullptr)
                settings.*keyword.flag = true;
            else
                settings.dancer_mode = keyword.dancer_mode;
        }
    }
    if (args.empty() && strgrep(picture_removal_name, invocation_name) != std::string_view::npos)
        settings.rmpic_flag = true;
    return settings;
}

Operation choose_operation(const Settings& settings, std::size_t argument_count) {
    if (settings.add1_flag)
        return Operation::add1;
    if (argument_count > 1)
        return Operation::usage;
    bool dancer_mode = settings.dancer_mode >= 1 && settings.dancer_mode <= 15;
    if (dancer_mode || settings.lower_flag || settings.join_flag || settings.rmpic_flag ||
        settings.switchhs_flag)
        return Operation::line_loop;
    return Operation::usage;
}

std::string usage_text(std::string_view program) {
    std::string text;
    text.append(program).append(": ").append(program);
    text += " {dancers, lower, join, add1, rmpic, switchhs}\n"
            "  dancers: {all, heads, sides, headboys, sideboys, headgirls, sidegirls,\n"
            "            boys, girls, mn1, boysmn1, girlsmn1, partner,\n"
            "            headpartner, sidepartner}\n";
    return text;
}

std::size_t strgrep(std::string_view pattern, std::string_view text) {
    if (text.empty() || pattern.size() > text.size())
        return std::string_view::npos;
    if (pattern.empty())
        return 0;
    // A plain loop: the texts are single lines, too short for a library
    // search to pay for its calls.
    std::size_t m = pattern.size();
    for (std::size_t s = 0; s + m <= text.size(); ++s) {
        if (text[s] != pattern[0])
            continue;
        std::size_t k = 1;
        while (k < m && text[s + k] == pattern[k])
            ++k;
        if (k == m)
            return s;
    }
    return std::string_view::npos;
}

// The usage text goes to standard output and reads nothing. A single
// argument that led to it is no keyword, and standard error says so, where it
// is seen even when standard output goes to a file. The line loop and "add1"
// read standard input; when either ends for a failed read, the failure is
// reported.
int run(std::span<const std::string_view> args, const seq::Environment& env, seq::Streams& io) {
    static const std::string help_text = make_help_text();
    if (std::optional<int> status = seq::answer_help_or_version(args, help_text, io))
        return *status;
    Settings settings = parse_arguments(env.invocation_name(), args);
    int status = 1;
    switch (choose_operation(settings, args.size())) {
    case Operation::usage:
        if (args.size() == 1)
            io.err.warn(unknown_keyword_message(args[0]));
        io.out.put(usage_text(io.err.program()));
        return 1;
    case Operation::add1:
        status = add_one_to_first_line(io.in, io.out);
        break;
    case Operation::line_loop:
        status = filter_lines(settings, io.in, io.out);
        break;
    }
    if (status != 0 && io.in.error() != 0)
        io.err.read_error("standard input", io.in.error());
    return status;
}

} // namespace callmorph

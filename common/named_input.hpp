#pragma once
// An input named on the command line. The name "-" stands for standard
// input, as it does for most filters; a file of that name is reached as
// "./-". Messages name standard input "-" too, as it was typed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "line_reader.hpp"

namespace seq {

inline constexpr std::string_view standard_input_name = "-";

inline bool names_standard_input(std::string_view name) {
    return name == standard_input_name;
}

// Opens the file it names, or takes the program's standard input for "-",
// and hands out a reader of either. Standard input is read on from wherever
// it stands, so a second "-" gets what the first one left, and is never
// closed; a file is closed at the end.
class NamedInput {
  public:
    // `standard_input` is the program's (seq::Streams::in); `block` is the
    // size of a read from a file, `window` that of a window of one that is
    // mapped.
    NamedInput(std::string_view name, LineReader& standard_input,
               std::size_t block = LineReader::default_block,
               std::size_t window = LineReader::default_window);
    ~NamedInput() { (void)close(); }
    NamedInput(const NamedInput&) = delete;
    NamedInput& operator=(const NamedInput&) = delete;

    // False when the file could not be opened; open_error() tells why.
    bool opened() const { return reader_ != nullptr; }
    int open_error() const { return open_error_; }
    bool is_standard_input() const { return standard_; }
    // The name as given: "-" for standard input.
    const std::string& name() const { return name_; }

    // The lines; only while opened() and before close().
    LineReader& reader() { return *reader_; }

    // Ends the reading of a file, whose reader then leaves its offset where
    // reading stopped, and closes it. Returns 0, or the errno of a failed
    // close. Standard input stays open and is left to the program.
    int close();

  private:
    std::string name_;
    bool standard_ = false;
    int fd_ = -1;
    int open_error_ = 0;
    std::optional<LineReader> file_;
    LineReader* reader_ = nullptr;
};

} // namespace seq

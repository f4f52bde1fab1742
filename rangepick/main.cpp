/*
 * Starts the program by passing the arguments, the name "rangepick" and rangepick::run to
 * seq::main, whose result is the exit status.
 */
#include "program.hpp"
#include "rangepick.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "rangepick", rangepick::run);
}

/*
 * Runs callmorph through seq::main, whose result is the exit status.
 */
#include "callmorph.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "callmorph", callmorph::run);
}

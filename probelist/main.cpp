/*
 * Entry point: passes argc, argv, the name "probelist" and probelist::run to seq::main, and
 * returns its result as the exit status.
 */
#include "probelist.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "probelist", probelist::run);
}

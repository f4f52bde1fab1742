/*
 * Passes the arguments, the name "chainup" and chainup::run to seq::main, and returns its result
 * as the exit status.
 */
#include "chainup.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "chainup", chainup::run);
}

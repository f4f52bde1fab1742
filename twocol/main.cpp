/*
 * Starts twocol by handing its arguments, name and twocol::run to seq::main, returning that
 * status.
 */
#include "program.hpp"
#include "twocol.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "twocol", twocol::run);
}

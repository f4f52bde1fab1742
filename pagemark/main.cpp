/*
 * Starts the pagemark program by handing its name and run function to seq::main.
 */
#include "pagemark.hpp"
#include "program.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "pagemark", pagemark::run);
}

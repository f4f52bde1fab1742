/*
 * Starts tailclip by handing the arguments and tailclip::run to seq::main, returning its status.
 */
#include "program.hpp"
#include "tailclip.hpp"

int main(int argc, char** argv) {
    return seq::main(argc, argv, "tailclip", tailclip::run);
}

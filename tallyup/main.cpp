#include "program.hpp"
#include "tallyup.hpp"

int main(int argc, char** argv) {
    // Title lines are rare: the file goes out in large pieces between them.
    return seq::main(argc, argv, "tallyup", tallyup::run, {.output_block = 1 << 20});
}

#include <csignal>
#include <iostream>

#include <unistd.h>

#include "run_command.h"

int main(int argc, char** argv) {
    // Beyond a file size limit, a write should fail with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return vantiro::RunCommand(argc, argv, std::cout, std::cerr, STDOUT_FILENO);
}

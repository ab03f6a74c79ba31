#include <iostream>

#include <unistd.h>

#include "run_command.h"

int main(int argc, char** argv) {
    return vantiro::RunCommand(argc, argv, std::cout, std::cerr, STDOUT_FILENO);
}

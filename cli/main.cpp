#include <csignal>
#include <iostream>
#include <string>

#include <unistd.h>

#include "io/exit_status.h"
#include "cli/run_command.h"
#include "io/signal_cleanup.h"
#include "io/standard_descriptors.h"

int main(int argc, char** argv) {
    // Before anything is opened, so that no output takes the number of a closed standard stream.
    if (std::string error; !vantiro::OccupyClosedStandardDescriptors(error)) {
        std::cerr << "vantiro-run: " << error << "\n";
        return vantiro::Refused;
    }
    // Beyond a file size limit, a write should fail with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Where outputs are written under hidden names beside the user's files, the usual ways to
    // end a run leave none behind.
    vantiro::RemoveHiddenNamesOnSignals();
    return vantiro::RunCommand(argc, argv, std::cout, std::cerr, {STDOUT_FILENO, STDERR_FILENO});
}

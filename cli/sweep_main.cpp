#include <csignal>
#include <iostream>
#include <string>

#include "io/exit_status.h"
#include "cli/interrupt_signals.h"
#include "io/standard_descriptors.h"
#include "cli/sweep_command.h"
#ifdef VANTIRO_WITH_MPI
#include "cli/sweep_mpi.h"
#endif

int main(int argc, char** argv) {
    // Before anything is opened, MPI included, so that no file takes the number of a closed
    // standard stream.
    if (std::string error; !vantiro::OccupyClosedStandardDescriptors(error)) {
        std::cerr << "vantiro-sweep: " << error << "\n";
        return vantiro::Refused;
    }
    // Beyond a file size limit, a write should fail with a message, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const vantiro::InterruptSignals interrupt;
    const auto stopRequested = [&interrupt] { return interrupt.Received() != 0; };
#ifdef VANTIRO_WITH_MPI
    if (vantiro::LaunchedByMpirun()) {
        vantiro::MpiCluster cluster(&argc, &argv);
        const int status = vantiro::SweepCommand(argc, argv, std::cout, std::cerr, cluster, stopRequested);
        if (status != vantiro::Success) interrupt.EndByReceivedSignal();
        // A leader that cannot save stops the processes still sending to it.
        if (status == vantiro::Failed) cluster.Abort(status);
        return status;
    }
#endif
    const int status = vantiro::SweepCommand(argc, argv, std::cout, std::cerr, vantiro::SingleProcess(), stopRequested);
    // A sweep that was interrupted ends as the signal would have ended it.
    if (status != vantiro::Success) interrupt.EndByReceivedSignal();
    return status;
}

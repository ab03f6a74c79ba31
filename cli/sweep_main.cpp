#include <iostream>

#include "sweep_command.h"
#ifdef VANTIRO_WITH_MPI
#include "sweep_mpi.h"
#endif

int main(int argc, char** argv) {
#ifdef VANTIRO_WITH_MPI
    if (vantiro::LaunchedByMpirun()) {
        vantiro::MpiCluster cluster(&argc, &argv);
        const int status = vantiro::SweepCommand(argc, argv, std::cerr, cluster);
        // A leader that cannot save stops the processes still sending to it.
        if (status == 1) cluster.Abort(status);
        return status;
    }
#endif
    return vantiro::SweepCommand(argc, argv, std::cerr, vantiro::SingleProcess());
}

#include <iostream>

#include "sweep_command.h"
#ifdef VANTIRO_WITH_MPI
#include "sweep_mpi.h"
#endif

int main(int argc, char** argv) {
#ifdef VANTIRO_WITH_MPI
    if (vantiro::LaunchedByMpirun()) {
        vantiro::MpiCluster cluster(&argc, &argv);
        return vantiro::SweepCommand(argc, argv, std::cerr, cluster);
    }
#endif
    return vantiro::SweepCommand(argc, argv, std::cerr, vantiro::SingleProcess());
}

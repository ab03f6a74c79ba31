#include "sweep_mpi.h"

#include <cstdlib>
#include <string>

#include <mpi.h>

namespace vantiro {
namespace {

/// The tags of the messages between processes; every payload is a frame its reader checks.
enum MessageTag : int { RunRecordTag = 1 };

}  // namespace

bool LaunchedByMpirun() { return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr; }

MpiCluster::MpiCluster(int* argc, char*** argv) {
    int provided = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

MpiCluster::~MpiCluster() { MPI_Finalize(); }

void MpiCluster::Abort(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    std::exit(status);
}

void MpiCluster::Share(std::string& text) {
    unsigned long long length = text.size();
    MPI_Bcast(&length, 1, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
    text.resize(length);
    MPI_Bcast(text.data(), static_cast<int>(length), MPI_CHAR, 0, MPI_COMM_WORLD);
}

void MpiCluster::SendRun(const std::string& frame) {
    MPI_Send(frame.data(), static_cast<int>(frame.size()), MPI_CHAR, 0, RunRecordTag, MPI_COMM_WORLD);
}

bool MpiCluster::ReceiveRun(std::string& frame) {
    int arrived = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, RunRecordTag, MPI_COMM_WORLD, &arrived, &status);
    if (!arrived) return false;
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    frame.assign(static_cast<std::size_t>(length), '\0');
    MPI_Recv(frame.data(), length, MPI_CHAR, status.MPI_SOURCE, RunRecordTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return true;
}

}  // namespace vantiro

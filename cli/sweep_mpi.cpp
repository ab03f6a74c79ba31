/*
 * Moves a sweep's data between MPI processes. Process 0 hands a text to all with Share and
 * collects one frame from each with Gather; finished runs reach it as separate tagged messages
 * that it polls for. Share and Gather are collective, so every process must call them in the same
 * order or the callers wait on each other.
 */
#include "cli/sweep_mpi.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <mpi.h>

namespace vantiro {
namespace {

/// The tags of the messages between processes; every payload is a frame its reader checks.
enum MessageTag : int { RunRecordTag = 1 };

}  // namespace

bool LaunchedByMpirun() { return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr; }

MpiCluster::MpiCluster(int* argc, char*** argv) {
    int provided = 0;
    // FUNNELED promises that only the thread that made this call uses MPI, so worker threads must
    // hand their results to it.
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

MpiCluster::~MpiCluster() { MPI_Finalize(); }

void MpiCluster::Abort(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    // MPI_Abort is not declared as never returning; this keeps the [[noreturn]] promise.
    std::exit(status);
}

void MpiCluster::Share(std::string& text) {
    unsigned long long length = text.size();
    // The length goes first because the receivers must size their buffer before the bytes arrive.
    MPI_Bcast(&length, 1, MPI_UNSIGNED_LONG_LONG, 0, MPI_COMM_WORLD);
    text.resize(length);
    MPI_Bcast(text.data(), static_cast<int>(length), MPI_CHAR, 0, MPI_COMM_WORLD);
}

std::vector<std::string> MpiCluster::Gather(const std::string& frame) {
    const int length = static_cast<int>(frame.size());
    // Only process 0 has lengths, so on the others the loops below do nothing and the result is an
    // empty vector.
    std::vector<int> lengths(rank_ == 0 ? static_cast<std::size_t>(size_) : 0);
    MPI_Gather(&length, 1, MPI_INT, lengths.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<int> offsets(lengths.size());
    int total = 0;
    for (std::size_t rank = 0; rank < lengths.size(); ++rank) {
        // Lengths 3, 0 and 5 give offsets 0, 3, 3 and a total of 8; an empty frame keeps its place
        // in rank order.
        offsets[rank] = total;
        total += lengths[rank];
    }
    std::string all(static_cast<std::size_t>(total), '\0');
    MPI_Gatherv(frame.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0, MPI_COMM_WORLD);
    std::vector<std::string> frames;
    for (std::size_t rank = 0; rank < lengths.size(); ++rank) {
        frames.push_back(all.substr(static_cast<std::size_t>(offsets[rank]), static_cast<std::size_t>(lengths[rank])));
    }
    return frames;
}

void MpiCluster::SendRun(const std::string& frame) {
    MPI_Send(frame.data(), static_cast<int>(frame.size()), MPI_CHAR, 0, RunRecordTag, MPI_COMM_WORLD);
}

bool MpiCluster::ReceiveRun(std::string& frame) {
    int arrived = 0;
    MPI_Status status;
    // The probe returns at once when nothing has arrived, and otherwise tells the sender and
    // length needed to size the buffer.
    MPI_Iprobe(MPI_ANY_SOURCE, RunRecordTag, MPI_COMM_WORLD, &arrived, &status);
    if (!arrived) return false;
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    frame.assign(static_cast<std::size_t>(length), '\0');
    // Receiving from the probed sender, not from any source, makes this the message whose length
    // was measured.
    MPI_Recv(frame.data(), length, MPI_CHAR, status.MPI_SOURCE, RunRecordTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return true;
}

}  // namespace vantiro

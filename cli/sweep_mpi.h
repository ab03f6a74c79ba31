#pragma once

#include "sweep/sweep_cluster.h"

namespace vantiro {

/// True when this process was started by mpirun (Open MPI tells its processes so).
bool LaunchedByMpirun();

/// The processes mpirun started, talking over MPI from the calling thread only.
class MpiCluster final : public SweepCluster {
public:
    MpiCluster(int* argc, char*** argv);
    ~MpiCluster() override;
    MpiCluster(const MpiCluster&) = delete;
    MpiCluster& operator=(const MpiCluster&) = delete;

    int Rank() const override { return rank_; }
    int Size() const override { return size_; }
    void Share(std::string& text) override;
    std::vector<std::string> Gather(const std::string& frame) override;
    void SendRun(const std::string& frame) override;
    bool ReceiveRun(std::string& frame) override;
    /// Ends every process of the cluster with `status`.
    [[noreturn]] void Abort(int status);

private:
    int rank_ = 0;
    int size_ = 1;
};

}  // namespace vantiro

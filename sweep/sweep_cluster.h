#pragma once

#include <string>
#include <vector>

namespace vantiro {

/// The processes a sweep is spread over. Process 0 decides, keeps the folder and writes every
/// file; the others run their share of the runs and send each finished run to it. What they
/// exchange are frames (sweep_frame.h), checked by whoever reads them.
class SweepCluster {
public:
    virtual ~SweepCluster() = default;
    virtual int Rank() const { return 0; }
    virtual int Size() const { return 1; }
    /// Makes every process hold process 0's `frame`.
    virtual void Share(std::string& /*frame*/) {}
    /// Hands process 0 every process's `frame`, in rank order; the others get nothing.
    virtual std::vector<std::string> Gather(const std::string& frame) { return {frame}; }
    /// Sends a finished run's frame to process 0.
    virtual void SendRun(const std::string& /*frame*/) {}
    /// On process 0: a run's frame sent by another process, if one has arrived.
    virtual bool ReceiveRun(std::string& /*frame*/) { return false; }
};

/// A sweep on one process.
inline SweepCluster& SingleProcess() {
    static SweepCluster single;
    return single;
}

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantiro {

/// The processes a sweep is spread over. Process 0 decides, keeps the folder and writes every
/// file; the others run their share of the runs and send each finished run to it.
class SweepCluster {
public:
    virtual ~SweepCluster() = default;
    virtual int Rank() const { return 0; }
    virtual int Size() const { return 1; }
    /// Makes every process hold process 0's `text`.
    virtual void Share(std::string& /*text*/) {}
    /// Sends a finished run to process 0.
    virtual void SendRun(int64_t /*id*/, const std::string& /*rows*/) {}
    /// On process 0: a run sent by another process, if one has arrived.
    virtual bool ReceiveRun(int64_t& /*id*/, std::string& /*rows*/) { return false; }
};

/// A sweep on one process.
inline SweepCluster& SingleProcess() {
    static SweepCluster single;
    return single;
}

}  // namespace vantiro

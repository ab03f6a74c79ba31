#pragma once

namespace vantiro {

/// How the runners end, the same for both. A signal that ends a runner ends it as that
/// signal does (SIGPIPE keeps its default action).
enum ExitStatus : int {
    /// Everything asked for was done.
    Success = 0,
    /// Work had started when something failed: a write or flush error (standard output and
    /// --help included), a full disk, a finished result that fails its checksum.
    Failed = 1,
    /// Nothing was run and no output touched: bad options, or an output or folder that
    /// cannot be used, is foreign, unreadable, held by another sweep, or an unfinished sweep of
    /// another version.
    Refused = 2,
};

}  // namespace vantiro

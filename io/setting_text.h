#pragma once

#include <memory>
#include <string>

#include "model/setting_text.h"

namespace vantiro {

// Reading a start map from its file; the text of every setting is read in model/setting_text.h,
// included here for the front ends that read both.

/// The files a start map is read from.
enum class MapFiles {
    /// A named pipe or a device too, read to its end and waited on as it writes: the command
    /// line's `--start <(make-map)`.
    Any,
    /// A regular file only, opened without waiting: a named pipe or a device is refused before
    /// anything is read from it, since a window must never wait on a writer that may not come.
    Regular,
};

/// The start map in the file `path`, read whole and parsed as above; the file is named in
/// `error` when it cannot be read. `bytes`, when given, receives what was read. A signal whose
/// handler does not restart system calls ends a wait on a named pipe's writer as a failure.
std::shared_ptr<const StartMap> ReadStartMap(const std::string& path, std::string& error, std::string* bytes = nullptr,
                                             MapFiles files = MapFiles::Any);

}  // namespace vantiro

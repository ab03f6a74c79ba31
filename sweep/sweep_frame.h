#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantiro {

/// The one envelope of everything a sweep keeps between processes and between its own runs:
/// part files on disk and messages between MPI processes. A frame names its kind, carries
/// a few named fields and a payload, and is checked whole when read back: its length, its
/// fields' syntax and a CRC-32 over all of it. Text, so that a part can be read by eye.
struct Frame {
    std::string Kind;
    /// Names of lower-case letters; values without a line end.
    std::vector<std::pair<std::string, std::string>> Fields;
    std::string Payload;

    /// The value of field `name`, if the frame has it.
    std::optional<std::string_view> Field(std::string_view name) const;
};

std::string EncodeFrame(const Frame& frame);
/// The frame `bytes` hold, or nullopt when they are not exactly one whole, intact frame.
std::optional<Frame> DecodeFrame(std::string_view bytes);

}  // namespace vantiro

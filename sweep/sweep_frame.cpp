/*
 * Writes a frame as text and reads it back: a first line of magic and kind, a line per field, a
 * `bytes` line with the payload's size, a `crc32` line, then the payload as it is. Encoding checks
 * nothing; decoding walks the same layout with one position that NextLine moves on, and yields
 * nullopt at the first mismatch.
 */
#include "sweep/sweep_frame.h"

#include "io/checksum.h"
#include "model/decimal_number.h"

namespace vantiro {
namespace {

constexpr std::string_view Magic = "vantiro-sweep-frame 1 ";
/// A frame's header is small; anything longer is not one.
constexpr std::size_t MaxHeader = 4096;

bool IsName(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

/// The next line of `text` from `position` without its line end; moves past it.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t& position) {
    const std::size_t end = text.find('\n', position);
    // `end` counts from the start of `text`, so the limit bounds the whole header, not each line.
    if (end == std::string_view::npos || end > MaxHeader) return std::nullopt;
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    return line;
}

}  // namespace

// The first of several fields with the same name wins; the view lasts only as long as the frame's
// field is unchanged.
std::optional<std::string_view> Frame::Field(std::string_view name) const {
    for (const auto& [key, value] : Fields) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

std::string EncodeFrame(const Frame& frame) {
    std::string header(Magic);
    header.append(frame.Kind).push_back('\n');
    for (const auto& [name, value] : frame.Fields) header.append(name).append(" ").append(value).push_back('\n');
    header.append("bytes ").append(std::to_string(frame.Payload.size())).push_back('\n');
    // The sum covers header and payload but not the `crc32` line, which cannot contain its own
    // sum.
    Checksum sum;
    sum.Add(header);
    sum.Add(frame.Payload);
    return header.append("crc32 ").append(sum.Crc32Text()).append("\n").append(frame.Payload);
}

std::optional<Frame> DecodeFrame(std::string_view bytes) {
    if (bytes.substr(0, Magic.size()) != Magic) return std::nullopt;
    std::size_t position = Magic.size();
    const auto kind = NextLine(bytes, position);
    if (!kind || !IsName(*kind)) return std::nullopt;
    Frame frame;
    frame.Kind = *kind;
    for (;;) {
        const auto line = NextLine(bytes, position);
        if (!line) return std::nullopt;
        const std::size_t space = line->find(' ');
        if (space == std::string_view::npos || !IsName(line->substr(0, space))) return std::nullopt;
        // Only the first space splits the line, so a value may hold spaces or be empty.
        const std::string_view name = line->substr(0, space), value = line->substr(space + 1);
        // `bytes` ends the fields, so no field can use that name.
        if (name != "bytes") {
            frame.Fields.emplace_back(name, value);
            continue;
        }
        const auto payloadSize = ParseDecimal(value, 0, bytes.size());
        const auto crcLine = NextLine(bytes, position);
        // With the payload starting at 60 of 70 bytes, only `bytes 10` passes; a cut or lengthened
        // frame fails.
        if (!payloadSize || !crcLine || crcLine->substr(0, 6) != "crc32 " || bytes.size() - position != *payloadSize) {
            return std::nullopt;
        }
        Checksum recorded, actual;
        // Steps back over the `crc32` line and its line end: with position 55 and a line of 14,
        // the first 40 bytes are summed.
        actual.Add(bytes.substr(0, position - crcLine->size() - 1));
        actual.Add(bytes.substr(position));
        if (!Checksum::FromRecord(actual.Bytes(), crcLine->substr(6), recorded) || !(recorded == actual)) {
            return std::nullopt;
        }
        frame.Payload = bytes.substr(position);
        return frame;
    }
}

}  // namespace vantiro

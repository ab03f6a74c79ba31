/*
 * Keeps a running byte count and CRC-32, so a stream may arrive in pieces of any length, and turns
 * the CRC into fixed-width hex text and back.
 */
#include "io/checksum.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace vantiro {

void Checksum::Add(std::string_view bytes) {
    bytes_ += bytes.size();
    // zlib takes at most a uInt at a time.
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::numeric_limits<uInt>::max());
        crc_ = static_cast<uint32_t>(
            ::crc32(crc_, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(piece)));
        bytes.remove_prefix(piece);
    }
}

std::string Checksum::Crc32Text() const {
    char text[8];
    // Highest four bits first, with leading zeros kept: a CRC of 0x1f becomes "0000001f".
    for (int i = 0; i < 8; ++i) text[i] = "0123456789abcdef"[(crc_ >> (28 - 4 * i)) & 0xF];
    return {text, sizeof text};
}

bool Checksum::FromRecord(uint64_t bytes, std::string_view crc32Text, Checksum& sum) {
    uint32_t crc = 0;
    if (crc32Text.size() != 8) return false;
    for (const char c : crc32Text) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'a' && c <= 'f';
        if (!digit && !letter) return false;
        crc = crc << 4 | static_cast<uint32_t>(digit ? c - '0' : c - 'a' + 10);
    }
    // Set only once the whole text has passed, so a refused text leaves `sum` as it was.
    sum.bytes_ = bytes;
    sum.crc_ = crc;
    return true;
}

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantiro {

/// The size and CRC-32 (zlib's) of a stream of bytes, taken as they pass.
class Checksum {
public:
    void Add(std::string_view bytes);
    uint64_t Bytes() const { return bytes_; }
    /// The CRC-32 as eight lower-case hex digits.
    std::string Crc32Text() const;

    friend bool operator==(const Checksum& a, const Checksum& b) {
        return a.bytes_ == b.bytes_ && a.crc_ == b.crc_;
    }

    static Checksum Of(std::string_view bytes) {
        Checksum sum;
        sum.Add(bytes);
        return sum;
    }
    /// The checksum that was recorded as `bytes` and `crc32Text`; false when the text is not one.
    static bool FromRecord(uint64_t bytes, std::string_view crc32Text, Checksum& sum);

private:
    uint64_t bytes_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace vantiro

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantiro {

/// Writes all of `data` to `fd`, again after a signal and after a partial write. Returns 0, or
/// the errno of the failure.
int WriteAll(int fd, std::string_view data);

/// Output gathered into large writes to one descriptor, so that rows handed over one at a time
/// cost few system calls and no more memory than the buffer. After the first failure it
/// writes nothing more and keeps the reason: a file with a hole in it is worth nothing, and the
/// caller learns of the failure when it flushes.
class WriteBuffer {
public:
    static constexpr std::size_t DefaultCapacity = 64 * 1024;

    explicit WriteBuffer(std::size_t capacity = DefaultCapacity) : capacity_(capacity) {}

    void Write(int fd, std::string_view data);
    /// Writes out what is held. Returns 0, or the errno of the first failure so far.
    int Flush(int fd);
    /// 0, or the errno of the first failure so far.
    int Failure() const { return failure_; }

private:
    std::string held_;
    std::size_t capacity_;
    int failure_ = 0;
};

}  // namespace vantiro

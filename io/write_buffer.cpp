/*
 * Gathers small pieces in memory and passes them to the descriptor in large writes. Write holds a
 * piece that fits and otherwise flushes first, which keeps the output in order.
 */
#include "io/write_buffer.h"

#include <cerrno>

#include <unistd.h>

namespace vantiro {

int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Only a device at its end accepts nothing without an error; retrying would spin.
        if (written == 0) return ENOSPC;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void WriteBuffer::Write(int fd, std::string_view data) {
    if (failure_ != 0) return;
    if (held_.size() + data.size() <= capacity_) {
        if (held_.capacity() < capacity_) held_.reserve(capacity_);
        held_.append(data);
        return;
    }
    if (Flush(fd) != 0) return;
    // With a capacity of 65536 and 60000 bytes held, a piece of 10000 is held after the flush,
    // while one of 70000 goes straight out uncopied.
    if (data.size() >= capacity_) {
        failure_ = WriteAll(fd, data);
    } else {
        held_.append(data);
    }
}

int WriteBuffer::Flush(int fd) {
    if (failure_ == 0 && !held_.empty()) failure_ = WriteAll(fd, held_);
    // Cleared after a failure too.
    held_.clear();
    return failure_;
}

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantiro {

/// Which runs of a sweep are done, one bit each, so that even the largest sweep's bookkeeping
/// fits in little memory and in one message.
class RunSet {
public:
    explicit RunSet(int64_t runCount = 0)
        : count_(runCount), words_(static_cast<std::size_t>((runCount + 63) / 64)) {}

    int64_t Count() const { return count_; }
    bool Contains(int64_t run) const { return (words_[Word(run)] >> (run % 64) & 1) != 0; }
    void Add(int64_t run) { words_[Word(run)] |= uint64_t{1} << (run % 64); }
    void Remove(int64_t run) { words_[Word(run)] &= ~(uint64_t{1} << (run % 64)); }
    int64_t Size() const {
        int64_t size = 0;
        for (const uint64_t word : words_) size += __builtin_popcountll(word);
        return size;
    }

    /// The set as bytes, and back: false when `bytes` cannot be a set of `runCount` runs.
    std::string Bytes() const {
        std::string bytes;
        bytes.reserve(words_.size() * 8);
        for (const uint64_t word : words_) {
            for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<char>(word >> (8 * b) & 0xFF));
        }
        return bytes;
    }
    static bool FromBytes(int64_t runCount, const std::string& bytes, RunSet& set) {
        RunSet read(runCount);
        if (runCount < 0 || bytes.size() != read.words_.size() * 8) return false;
        for (std::size_t i = 0; i < read.words_.size(); ++i) {
            uint64_t word = 0;
            for (std::size_t b = 8; b-- > 0;) word = word << 8 | static_cast<unsigned char>(bytes[i * 8 + b]);
            read.words_[i] = word;
        }
        set = std::move(read);
        return true;
    }

private:
    static std::size_t Word(int64_t run) { return static_cast<std::size_t>(run / 64); }

    int64_t count_;
    std::vector<uint64_t> words_;
};

}  // namespace vantiro

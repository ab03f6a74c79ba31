/*
 * Sizes the bit table of a torus and sets its bits in bulk, all at once or as a diamond. Resize
 * comes first, since the others take the row length and word count from it. Both setters leave the
 * bits past a row's end at 0, which Columns relies on.
 */
#include "model/torus_bits.h"

#include <algorithm>
#include <cstdlib>

namespace vantiro {

void TorusBits::Resize(int32_t rows, int32_t cols) {
    rows_ = rows;
    cols_ = cols;
    wordsPerRow_ = (cols + 63) / 64;
    // One row more than the torus has, so that rows index from 1; row 0 stays unused.
    words_.assign(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(wordsPerRow_), 0);
}

void TorusBits::Fill(bool value) {
    if (!value) {
        std::fill(words_.begin(), words_.end(), 0);
        return;
    }
    // Only the row's own bits: the words' bits past its end stay 0, as Columns reads them.
    for (int32_t row = 1; row <= rows_; ++row) {
        for (int32_t word = 0; word < wordsPerRow_; ++word) {
            // With 70 columns, word 0 takes 64 bits and word 1 takes 6. A full word is a case
            // apart, as shifting by 64 is undefined.
            const int32_t bits = std::min(64, cols_ - 64 * word);
            words_[static_cast<std::size_t>(row * wordsPerRow_ + word)] = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
        }
    }
}

void TorusBits::SetDiamond(CellPos centre, int32_t distance) {
    if (2 * distance + 1 > rows_ || 2 * distance + 1 > cols_) {
        Fill(true);
        return;
    }
    const auto set = [](uint64_t* words, int32_t from, int32_t to) {
        for (int32_t col = from; col <= to;) {
            const int32_t word = (col - 1) / 64, bit = (col - 1) % 64;
            // Stops at the word's end: columns 60 to 70 become 5 bits from bit 59, then 6 bits
            // from bit 0 of the next word.
            const int32_t count = std::min(64 - bit, to - col + 1);
            words[word] |= (count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1)) << bit;
            col += count;
        }
    };
    for (int32_t dr = -distance; dr <= distance; ++dr) {
        const int32_t halfWidth = distance - std::abs(dr);
        uint64_t* words = words_.data() + static_cast<std::ptrdiff_t>(WorldState::WrapCoord(centre.Row + dr, rows_)) * wordsPerRow_;
        const int32_t first = centre.Col - halfWidth, last = centre.Col + halfWidth;
        // The columns wrap round at most one edge.
        if (first < 1) {
            set(words, first + cols_, cols_);
            set(words, 1, last);
        } else if (last > cols_) {
            set(words, first, cols_);
            set(words, 1, last - cols_);
        } else {
            set(words, first, last);
        }
    }
}

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <vector>

#include "model/world_state.h"

namespace vantiro {

/// One bit for each cell of a torus of rows x cols cells, a row at a time in 64-bit words (bit
/// (Col - 1) % 64 of word (Col - 1) / 64): which cells are empty, which have changed.
class TorusBits {
public:
    void Resize(int32_t rows, int32_t cols);
    void Fill(bool value);

    bool Test(CellPos cell) const { return (words_[WordOf(cell)] >> ((cell.Col - 1) % 64) & 1u) != 0; }
    void Set(CellPos cell, bool value) {
        uint64_t& word = words_[WordOf(cell)];
        const uint64_t bit = uint64_t{1} << ((cell.Col - 1) % 64);
        word = value ? word | bit : word & ~bit;
    }
    /// The words of `row`, WordsPerRow() of them.
    const uint64_t* Row(int32_t row) const { return words_.data() + static_cast<std::ptrdiff_t>(row) * wordsPerRow_; }
    int32_t WordsPerRow() const { return wordsPerRow_; }
    const uint64_t* WordHolding(CellPos cell) const { return &words_[WordOf(cell)]; }

    /// Columns first..first + width - 1 of `row`, counted from 0 and wrapping round the row, as
    /// bits from bit 0; width at most 64 and at most the row's length.
    [[gnu::always_inline]] uint64_t Columns(int32_t row, int32_t first, int32_t width) const {
        const uint64_t* words = Row(row);
        if (wordsPerRow_ == 1) {
            // A row in one word: rotated so that column `first` comes first. The bits above the
            // row's end are 0.
            const uint64_t rotated = first == 0 ? words[0] : (words[0] >> first) | (words[0] << (cols_ - first));
            return rotated & ((uint64_t{2} << (width - 1)) - 1);
        }
        // Bits from..from + count - 1, which do not pass the row's end.
        const auto straight = [words](int32_t from, int32_t count) {
            const int32_t shift = from % 64;
            uint64_t bits = words[from / 64] >> shift;
            if (shift + count > 64) bits |= words[from / 64 + 1] << (64 - shift);
            return count == 64 ? bits : bits & ((uint64_t{1} << count) - 1);
        };
        if (first + width <= cols_) return straight(first, width);
        const int32_t head = cols_ - first;
        return straight(first, head) | (straight(0, width - head) << head);
    }

    /// Sets the bits of every cell within `distance` steps of `centre`; of every cell where that
    /// diamond would meet itself round the torus.
    void SetDiamond(CellPos centre, int32_t distance);

private:
    std::size_t WordOf(CellPos cell) const {
        return static_cast<std::size_t>(cell.Row * wordsPerRow_ + (cell.Col - 1) / 64);
    }

    int32_t rows_ = 0;
    int32_t cols_ = 0;
    int32_t wordsPerRow_ = 0;
    std::vector<uint64_t> words_;
};

}  // namespace vantiro

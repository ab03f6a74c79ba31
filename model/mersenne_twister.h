#pragma once

#include <array>
#include <cstdint>

namespace vantiro {

/// The stream of std::mt19937, output for output, made a whole state at a time: the refill of
/// the 624 words and their tempering are plain loops over arrays, which the compiler
/// vectorises, and a draw is then one read from the tempered block.
class MersenneTwister {
public:
    static constexpr int StateSize = 624;

    /// As std::mt19937::seed(seed).
    void Seed(uint32_t seed);

    uint32_t Next() {
        if (next_ == StateSize) Refill();
        return tempered_[static_cast<std::size_t>(next_++)];
    }

    /// The outputs on hand, at least one: the next ones of the stream, in order. Take(n) then
    /// says that the first n of them were used.
    const uint32_t* OnHand(int32_t& count) {
        if (next_ == StateSize) Refill();
        count = StateSize - next_;
        return tempered_.data() + next_;
    }
    void Take(int32_t count) { next_ += count; }

    /// What the engine is: its state words and how many of their outputs were taken; the same
    /// pair makes the same engine again.
    struct Position {
        std::array<uint32_t, StateSize> Words{};
        int32_t Taken = StateSize;
        friend bool operator==(const Position&, const Position&) = default;
    };
    Position Where() const { return {state_, next_}; }
    void MoveTo(const Position& position);

private:
    /// The next 624 words of state, and their outputs.
    void Refill();
    void Temper();

    std::array<uint32_t, StateSize> state_{};
    std::array<uint32_t, StateSize> tempered_{};
    int32_t next_ = StateSize;
};

}  // namespace vantiro

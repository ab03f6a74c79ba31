/*
 * Pins how ParseDecimal turns text into an unsigned number, first by a table of texts read over
 * the whole 32-bit range, then by single calls with narrower and wider bounds. Both bounds are
 * inclusive, and a text with anything but the digits 0 to 9, or with a value out of bounds, gives
 * nullopt, not a clamped or partial number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "model/decimal_number.h"

namespace vantiro {
namespace {

struct DecimalCase {
    std::string text;
    std::optional<uint64_t> value;  // within 0 .. 2^32 - 1
};

// GoogleTest finds this by argument-dependent lookup; the quotes keep "" and " 5" readable in a
// failure message.
void PrintTo(const DecimalCase& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ParseDecimalReads : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ParseDecimalReads, OnlyDecimalDigits) {
    EXPECT_EQ(ParseDecimal(GetParam().text, 0, std::numeric_limits<uint32_t>::max()), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDecimalReads,
    ::testing::Values(DecimalCase{"0", 0}, DecimalCase{"7", 7}, DecimalCase{"010", 10}, DecimalCase{"08", 8},
                      DecimalCase{"0000000000000000000000042", 42}, DecimalCase{"4294967295", 4294967295u},
                      DecimalCase{"4294967296", std::nullopt}, DecimalCase{"99999999999999999999999", std::nullopt},
                      DecimalCase{"", std::nullopt}, DecimalCase{"+5", std::nullopt}, DecimalCase{"-1", std::nullopt},
                      DecimalCase{" 5", std::nullopt}, DecimalCase{"5 ", std::nullopt}, DecimalCase{"0x10", std::nullopt},
                      DecimalCase{"1e3", std::nullopt}, DecimalCase{"5.0", std::nullopt}, DecimalCase{"٣", std::nullopt}));

TEST(ParseDecimal, KeepsToItsBounds) {
    EXPECT_EQ(ParseDecimal("0", 1, 10), std::nullopt);
    EXPECT_EQ(ParseDecimal("1", 1, 10), 1u);
    EXPECT_EQ(ParseDecimal("10", 1, 10), 10u);
    EXPECT_EQ(ParseDecimal("11", 1, 10), std::nullopt);
    EXPECT_EQ(ParseDecimal("7", 0, 5), std::nullopt);  // a digit above the bound itself
    EXPECT_EQ(ParseDecimal("18446744073709551615", 0, std::numeric_limits<uint64_t>::max()),
              std::numeric_limits<uint64_t>::max());
    // This is 2^64, which wraps to 0 in uint64_t, and 0 is within the bounds: the overflow itself
    // has to be noticed.
    EXPECT_EQ(ParseDecimal("18446744073709551616", 0, std::numeric_limits<uint64_t>::max()), std::nullopt);
}

}  // namespace
}  // namespace vantiro

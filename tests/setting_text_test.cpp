// The settings of a world read from text, as every front end reads them: each value taken or
// refused with the words its message gives, and start maps taken cell for cell or refused where
// they go wrong.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "io/setting_text.h"
#include "model/world_settings.h"
#include "tests/support/scratch_folder.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

/// The pieces one after another (GCC 12 warns falsely on "literal" + std::string).
std::string Cat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    // The pieces may view temporary strings of the caller, which live until the end of the calling
    // expression, so they are copied into text here.
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

/// A reader of one setting, giving what it took as the text it reads back as.
using Reader = std::function<std::optional<std::string>(std::string_view text, std::string& error)>;

// Turns a parser of any value type into a Reader, so that one test body serves them all. Value is
// deduced from the parser's return type, which requires a plain function with exactly this
// signature. A refused text stays nullopt and leaves the parser's message in error.
template <typename Value, typename Write>
Reader ReaderOf(std::optional<Value> (*parse)(std::string_view, std::string&), Write write) {
    // Captured by copy, because the returned function outlives the parameters of ReaderOf.
    return [parse, write](std::string_view text, std::string& error) -> std::optional<std::string> {
        const std::optional<Value> value = parse(text, error);
        if (!value) return std::nullopt;
        return write(*value);
    };
}

const Reader ReadSearch = ReaderOf(ParseSearch, [](SearchArea s) { return s.Global() ? std::string("global") : std::to_string(s.Rings); });
const Reader ReadSide = ReaderOf(ParseSide, [](int32_t side) { return std::to_string(side); });
// Both sides are always written out, so "40" reads back as "40x40" and shows that one number sets
// rows and cols alike.
const Reader ReadSize = ReaderOf(ParseSize, [](std::pair<int32_t, int32_t> size) {
    return Cat({std::to_string(size.first), "x", std::to_string(size.second)});
});
const Reader ReadAgents = ReaderOf(ParseAgents, [](int32_t agents) { return std::to_string(agents); });
const Reader ReadDensity = ReaderOf(ParseDensity, DensityText);
const Reader ReadRadius = ReaderOf(ParseRadius, [](int32_t radius) { return std::to_string(radius); });
// Written by hand because ParseShares also gives the number of groups, which ReaderOf has no place
// for. The count goes in front and the shares of all MaxGroups groups follow, so the unused ones
// show as zeros: "60/40" becomes "2: 60/40/0/0".
const Reader ReadShares = [](std::string_view text, std::string& error) -> std::optional<std::string> {
    int count = 0;
    const std::optional<GroupShares> shares = ParseShares(text, count, error);
    if (!shares) return std::nullopt;
    return Cat({std::to_string(count), ": ", SharesText(*shares, MaxGroups)});
};

/// A text a reader takes, and what it reads back as.
struct Taken {
    // A constant further down has the same name and hides this type from there on, where it can be
    // named only as struct Taken.
    std::string text, back;
};

/// A text a reader refuses, and words of the message that says why.
struct Refused {
    std::string text, words;
};

// One reader with the texts it is tried on. The name becomes part of the test's name, where
// GoogleTest wants only letters, digits and underscores.
struct ReaderCases {
    const char* name;
    Reader read;
    std::vector<Taken> taken;
    std::vector<Refused> refused;
};

// GoogleTest finds this by the type of its argument and prints the name in its messages; without
// it the object would be shown as raw bytes.
void PrintTo(const ReaderCases& c, std::ostream* os) { *os << c.name; }

class SettingValues : public ::testing::TestWithParam<ReaderCases> {};

TEST_P(SettingValues, AreTakenOrRefusedSayingWhatIsWanted) {
    const ReaderCases& c = GetParam();
    for (const Taken& taken : c.taken) {
        // A new string for each text, so that no message is carried over from the text before.
        std::string error;
        const std::optional<std::string> value = c.read(taken.text, error);
        // An optional equals a string only when it holds one with the same characters, so a
        // refused text fails here too, and its message is shown.
        EXPECT_EQ(value, taken.back) << "'" << taken.text << "': " << error;
    }
    for (const Refused& refused : c.refused) {
        std::string error;
        const std::optional<std::string> value = c.read(refused.text, error);
        // The value is dereferenced only when the check fails, which is when there is one.
        EXPECT_FALSE(value) << "'" << refused.text << "' read as " << *value;
        // The words need only occur in the message, so a case can give just the part that tells
        // its refusal from others.
        EXPECT_NE(error.find(refused.words), std::string::npos) << error;
        // A message has to fit on one line, without a line end of its own.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Some refused texts are right in all but one respect, so that only the rule meant can refuse
// them: "99/0/1" and "20/20/20/20/20" both sum to 100 and fail on the zero share and on the count.
// The most agents, 4194303, is one less than the 2048 x 2048 = 4194304 cells of the largest world.
// A density of 18 digits is kept whole and one of 19 is refused.
INSTANTIATE_TEST_SUITE_P(
    Readers, SettingValues,
    ::testing::Values(
        ReaderCases{"Search", ReadSearch, {{"global", "global"}, {"3", "3"}, {"30", "30"}, {"09", "9"}},
                    {{"31", "'31' is neither a number of rings from 1 to 30 nor global"}, {"0", "'0' is neither a number of rings"}}},
        ReaderCases{"Side", ReadSide, {{"3", "3"}, {"2048", "2048"}},
                    {{"2", "'2' is not a whole number from 3 to 2048 in decimal digits"}, {"-40", "'-40' is not a whole number"}}},
        ReaderCases{"Size", ReadSize, {{"40", "40x40"}, {"21x30", "21x30"}},
                    {{"2", "'2' is neither N nor RxC with sides from 3 to 2048 in decimal digits"},
                     {"40x", "'40x' is neither N nor RxC"},
                     {"2049", "'2049' is neither N nor RxC"}}},
        ReaderCases{"Agents", ReadAgents, {{"1", "1"}, {"4194303", "4194303"}},
                    {{"0", "'0' is not a whole number from 1 to 4194303"}, {"4194304", "'4194304' is not a whole number"}}},
        // Kept as written: trailing zeros say nothing, leading ones do.
        ReaderCases{"Density", ReadDensity,
                    {{"0.8", "0.8"}, {"0.800", "0.8"}, {"0.05", "0.05"}, {"0.123456789012345678", "0.123456789012345678"}},
                    {{"1.0", "'1.0' is not a decimal between 0 and 1 such as 0.8"},
                     {"0", "'0' is not a decimal between 0 and 1"},
                     {"0.0", "'0.0' is not a decimal between 0 and 1"},
                     {"0.5e1", "'0.5e1' is not a decimal"},
                     {"0.1234567890123456789", "'0.1234567890123456789' has more than 18 digits after its point"}}},
        ReaderCases{"Shares", ReadShares, {{"60/40", "2: 60/40/0/0"}, {"70/10/10/10", "4: 70/10/10/10"}},
                    {{"60/30", "'60/30' sums to 90, not 100"},
                     {"100", "'100' gives 1 share; give one per group, 2 to 4 of them"},
                     {"20/20/20/20/20", "gives more than 4 shares"},
                     {"99/0/1", "'0' in '99/0/1' is not a whole percentage from 1 to 100"},
                     {"60,40", "'60,40' in '60,40' is not a whole percentage"},
                     {"60//40", "'' in '60//40' is not a whole percentage"}}},
        ReaderCases{"Radius", ReadRadius, {{"1", "1"}, {"30", "30"}},
                    {{"31", "'31' is not a whole number from 1 to 30"}, {"0", "'0' is not a whole number from 1 to 30"}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(NotAgentsOf, NamesTheRangeOfTheWorldsCells) {
    // The second argument is the number of cells. One of them has to stay empty, so 3025 cells, as
    // in 55 x 55, leave room for 3024 agents.
    EXPECT_EQ(NotAgentsOf("many", 3025), "'many' is not a whole number from 1 to 3024 in decimal digits");
}

/// The map of `rows` lines of `cols` digits each that `digits` gives in reading order.
StartMap MapOf(int32_t rows, int32_t cols, const std::string& digits) {
    StartMap map;
    map.Rows = rows;
    map.Cols = cols;
    for (const char digit : digits) map.Groups.push_back(static_cast<uint8_t>(digit - '0'));
    return map;
}

// One text and what becomes of it; words decides which half of the test below runs.
struct StartMapCase {
    const char* name;
    std::string text;
    std::string words;  ///< in the message; empty when the map is taken
};

void PrintTo(const StartMapCase& c, std::ostream* os) { *os << c.name; }

class StartMapText : public ::testing::TestWithParam<StartMapCase> {};

// The map every taken case reads as.
const StartMap Taken = MapOf(3, 4, "012010000021");

TEST_P(StartMapText, IsTakenCellForCellOrRefusedWithTheLineAndColumnOfWhatIsWrong) {
    const StartMapCase& c = GetParam();
    std::string error;
    const auto map = ParseStartMap(c.text, "map.txt", error);
    if (c.words.empty()) {
        ASSERT_TRUE(map) << error;
        EXPECT_EQ(*map, Taken);
        // Checked by itself, because the equality above does not cover it: Taken was never given a
        // source and still compares equal.
        EXPECT_EQ(map->Source, "map.txt");
        return;
    }
    EXPECT_FALSE(map);
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The literal of ControlByte is split after \x01 because a hex escape would take the 0 that
// follows as another of its digits. TooWide is "12" and 2047 zeros, 2049 columns, one more than
// MaxSide. In Space the line is too long as well, but the message names the foreign character
// rather than the number of cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartMapText,
    ::testing::Values(
        StartMapCase{"Plain", "0120\n1000\n0021\n", ""}, StartMapCase{"NoLastLineEnd", "0120\n1000\n0021", ""},
        StartMapCase{"WindowsLineEnds", "0120\r\n1000\r\n0021\r\n", ""},
        StartMapCase{"Ragged", "0120\n100\n0021\n", "line 2 has 3 cells and line 1 has 4"},
        StartMapCase{"ForeignCharacter", "0120\n10x0\n0021\n", "line 2, column 3: 'x' is not a digit 0 to 4"},
        StartMapCase{"Space", "0120\n1000 \n0021\n", "line 2, column 5: ' ' is not a digit"},
        StartMapCase{"ControlByte", std::string("0120\n10\x01" "0\n0021\n"), "line 2, column 3: byte 1"},
        StartMapCase{"DigitAboveTheGroups", "0120\n1000\n0051\n", "line 3, column 3: 5 is not a group"},
        StartMapCase{"NoEmptyCell", "1121\n1111\n1121\n", "the map holds no empty cell"},
        StartMapCase{"NoAgent", "000\n000\n000\n", "the map holds no agent"},
        StartMapCase{"OneGroup", "010\n001\n100\n", "the map holds only group 1"},
        StartMapCase{"Empty", "", "the start map is empty"},
        StartMapCase{"EmptyLine", "0120\n\n0021\n", "line 2 has 0 cells"},
        StartMapCase{"EmptyFirstLine", "\n0120\n", "line 1 is empty"},
        StartMapCase{"TooWide", Cat({"12", std::string(MaxSide - 1, '0'), "\n"}), "the map has 1 rows and 2049 columns"},
        StartMapCase{"LargerThanAnyMap", std::string(MaxStartMapBytes + 1, '0'), "larger than any start map"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MakeStartMap, TakesAnArrayAndNamesACellByItsRow) {
    std::string error;
    const auto map = MakeStartMap(3, 4, Taken.Groups, error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(*map, Taken);
    std::vector<uint8_t> foreign = Taken.Groups;
    // Index 6 in rows of 4 cells is 1 * 4 + 2, which counted from 1 is row 2, column 3. An array
    // has no lines, so the message says row.
    foreign[6] = 7;
    EXPECT_FALSE(MakeStartMap(3, 4, foreign, error));
    EXPECT_EQ(error, "row 2, column 3: 7 is not a group: write 0 for an empty cell or 1 to 4 for a group");
}

TEST(FirstCellAbove, IsTheFirstCellInReadingOrderOfAGroupTooHigh) {
    // The rows are 0120, 1003 and 0041. Above 2 the first cell is the 3 that ends the second row;
    // above 3 it is the 4 in the third. No group is above 4, so the last call finds nothing.
    const StartMap map = MapOf(3, 4, "012010030041");
    EXPECT_EQ(FirstCellAbove(map, 2), "line 2, column 4");
    EXPECT_EQ(FirstCellAbove(map, 3, "row"), "row 3, column 3");
    EXPECT_EQ(FirstCellAbove(map, 4), std::nullopt);
}

class ReadStartMapTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for every test, so the tests below do not share one scratch
    // object.
    testing::ScratchFolder scratch;
};

TEST_F(ReadStartMapTest, ReadsAFileWholeAndKeepsItsBytes) {
    const fs::path file = scratch / "map.txt";
    // Binary mode writes the \r\n as given, and the temporary stream closes at the end of the
    // statement, so the bytes are in the file before it is read.
    std::ofstream(file, std::ios::binary) << "0120\r\n1000\r\n0021";
    // An ordinary file has to be taken in both modes, with the same result.
    for (const MapFiles files : {MapFiles::Any, MapFiles::Regular}) {
        std::string error, bytes;
        const auto map = ReadStartMap(file.string(), error, &bytes, files);
        ASSERT_TRUE(map) << error;
        EXPECT_EQ(*map, Taken);
        EXPECT_EQ(map->Source, file.string());
        // The caller gets the bytes as they stand in the file, with the \r that the map's cells
        // leave out and without a line end added at the end.
        EXPECT_EQ(bytes, "0120\r\n1000\r\n0021");
    }
}

TEST_F(ReadStartMapTest, NamesTheFileInEveryRefusal) {
    const fs::path bad = scratch / "bad.txt", pipe = scratch / "pipe";
    std::ofstream(bad) << "0120\n100\n";
    // An ASSERT, because without the pipe its case would meet a path that does not exist and fail
    // with a different message.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        MapFiles files;
        std::string message;
    };
    const std::string badPath = bad.string(), nonePath = (scratch / "none.txt").string(), folder = scratch.Path().string();
    // The messages are compared whole, not by a part of them. The reason for the missing file
    // comes from strerror, so the test expects the system's own wording.
    const std::vector<Case> cases{
        {badPath, MapFiles::Any, Cat({"'", badPath, "': line 2 has 3 cells and line 1 has 4; every line needs the same number"})},
        {nonePath, MapFiles::Any, Cat({"cannot read '", nonePath, "': ", std::strerror(ENOENT)})},
        {folder, MapFiles::Any, Cat({"'", folder, "' is a folder; name a start map's file"})},
        // Refused before anything is read: no writer ever comes to the pipe.
        {pipe.string(), MapFiles::Regular,
         Cat({"'", pipe.string(), "' is a named pipe, not a file; save the map to a file and name that"})},
        {"/dev/null", MapFiles::Regular, "'/dev/null' is a device, not a file; save the map to a file and name that"},
        // Read to its end like a file, where any file is taken.
        {"/dev/null", MapFiles::Any, "'/dev/null': the start map is empty"}};
    for (const Case& c : cases) {
        std::string error;
        // A null pointer for the bytes is allowed: the caller then gets only the map or the
        // message.
        EXPECT_FALSE(ReadStartMap(c.path, error, nullptr, c.files)) << c.path;
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace vantiro

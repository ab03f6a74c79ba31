// The names saves propose: what run a file shows, at a glance and without clashes.
#include <gtest/gtest.h>

#include <string>

#include "ui/run_file_name.h"
#include "model/run_settings.h"

namespace vantiro {
namespace {

TEST(RunFileName, NamesTheSeedGroupsSearchRoundsAndAWorldOfItsOwn) {
    struct Case {
        uint8_t groups;
        int32_t rings;  // 0 for the whole grid
        int32_t rows, cols, agents;
        uint32_t seed;
        int32_t rounds;
        const char* stem;
    };
    const Case cases[] = {
        {3, 0, 55, 55, 0, 12345, 20, "vantiro-seed12345-g3-global-r20"},
        {2, 9, 55, 55, 0, 7, 100, "vantiro-seed7-g2-s9-r100"},
        // The default world's agents given as a number are the default world still.
        {2, 3, 55, 55, 2500, 0, 1, "vantiro-seed0-g2-s3-r1"},
        {4, 6, 110, 110, 6050, 4294967295u, 0, "vantiro-seed4294967295-g4-s6-r0-110x110-a6050"},
        {2, 9, 55, 55, 1000, 1, 5, "vantiro-seed1-g2-s9-r5-55x55-a1000"},
        {2, 9, 110, 80, 0, 1, 5, "vantiro-seed1-g2-s9-r5-110x80-a7273"},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.GroupCount = c.groups;
        settings.Search = {c.rings};
        settings.World.Rows = c.rows;
        settings.World.Cols = c.cols;
        settings.World.Agents = c.agents;
        EXPECT_EQ(RunFileStem(settings, c.seed, c.rounds), c.stem);
    }
}

}  // namespace
}  // namespace vantiro

/*
 * Checks that a run record survives encoding and decoding, and that a frame altered or cut at any
 * byte decodes to nothing. A small plan and a record of its run 3 feed both tests. The last test
 * builds its frames with EncodeFrame, so that they can be refused for their contents alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "sweep/run_record.h"
#include "sweep/sweep_frame.h"

namespace vantiro {
namespace {

// Two group counts, one round limit and 2 replicates make runs 0 to 3, so run 3 is replicate 1 of
// the point with 3 groups.
SweepPlan TwoPointPlan() {
    SweepPlan plan;
    plan.Give(SettingKey::Groups, {2, 3});
    plan.Give(SettingKey::Rounds, {6});
    plan.Replicates = 2;
    plan.Seed = 4294967295u;
    return plan;
}

RunRecord RunThree() {
    return RunRecord::Of(TwoPointPlan(), 3, "3,1,1,0,3,none,6,9,4,d,6,round limit,0.5,0.5,0.5,0.5,0.5,0.5,\n"
                                            "3,0,0,1,2,3,,0.5,0.5,0.5,0.5,0.5,0.5,\n");
}

TEST(RunRecord, ComesBackAsItWasSent) {
    const RunRecord sent = RunThree();
    const auto received = DecodeRunRecord(EncodeRunRecord(sent));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->Run, 3);
    EXPECT_EQ(received->Seed, 0u);  // replicate 1 of seed 2^32 - 1 wraps to 0
    EXPECT_EQ(received->Settings, "3,none,6,9,4,d,55,55,2500,70/15/15,15");
    EXPECT_EQ(received->Rows, sent.Rows);
    EXPECT_TRUE(received->IsRunOf(TwoPointPlan(), 3));
    EXPECT_FALSE(received->IsRunOf(TwoPointPlan(), 2));
    SweepPlan otherSeed = TwoPointPlan();
    otherSeed.Seed = 1;
    EXPECT_FALSE(received->IsRunOf(otherSeed, 3));
}

TEST(RunRecord, AnyChangedByteOrCutIsRejected) {
    const std::string frame = EncodeRunRecord(RunThree());
    // Each mask has one bit set, so the XOR changes the byte whatever it was. The cuts run from an
    // empty string to a frame one byte short.
    for (std::size_t i = 0; i < frame.size(); ++i) {
        for (const char flip : {'\x01', '\x20', '\x80'}) {
            std::string damaged = frame;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            EXPECT_FALSE(DecodeRunRecord(damaged)) << "byte " << i << " changed";
        }
        EXPECT_FALSE(DecodeRunRecord(frame.substr(0, i))) << "cut after " << i << " bytes";
    }
    EXPECT_FALSE(DecodeRunRecord(frame + "\n"));
    EXPECT_FALSE(DecodeRunRecord(frame + frame));
}

TEST(RunRecord, AFrameMustHoldAsManyWholeRowsAsItSays) {
    // Each frame below is intact as a frame; what it holds is not a run.
    const auto run = [](std::string rows, std::string count) {
        // The count is passed apart from the rows so that the two can disagree, as when "a" and
        // "b" come with a count of 3.
        return EncodeFrame({"run", {{"run", "1"}, {"seed", "5"}, {"settings", "2,none,6,9,4,d"}, {"rows", count}}, rows});
    };
    EXPECT_TRUE(DecodeRunRecord(run("a\nb\n", "2")));
    EXPECT_FALSE(DecodeRunRecord(run("a\nb\n", "3")));
    EXPECT_FALSE(DecodeRunRecord(run("a\nb", "2")));
    EXPECT_FALSE(DecodeRunRecord(run("", "0")));
    EXPECT_FALSE(DecodeRunRecord(EncodeFrame({"decision", {}, "a\n"})));
    EXPECT_FALSE(DecodeRunRecord(EncodeFrame({"run", {{"run", "-1"}, {"seed", "5"}, {"settings", "x"}, {"rows", "1"}}, "a\n"})));
}

}  // namespace
}  // namespace vantiro

/*
 * Runs the sweep command inside the test process on scratch folders and compares what it leaves,
 * byte for byte, with the files of an uninterrupted sweep. Many tests first bring a folder into
 * some state, by stopping, killing, damaging or starving a sweep, then repeat the command and
 * expect the same snapshot. Others expect a refusal that leaves the folder as it was. The fixture
 * supplies the command call, the reference files and a folder whose runs are saved but not yet
 * joined. Tests without the fixture compare plans and choose the columns of runs.csv.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/anonymous_file.h"
#include "tests/support/command_line.h"
#include "tests/support/creation_cases.h"
#include "io/file_descriptor.h"
#include "tests/support/forked_child.h"
#include "cli/run_command.h"
#include "sweep/run_record.h"
#include "tests/support/scratch_folder.h"
#include "cli/sweep_command.h"
#include "sweep/sweep_record.h"
#include "sweep/sweep_run.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;

/// Everything under a folder, by relative path: a file with its content, a folder or another
/// entry as a mark.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    // A folder that does not exist gives an empty map, since the iterator below would throw on it.
    if (!fs::exists(folder)) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        // Links are asked about first because is_regular_file follows them: a link to a copy of
        // runs.csv would otherwise be recorded as the file itself, and a test could not tell the
        // two apart.
        if (entry.is_symlink()) {
            entries[name] = "<link>";
        } else if (entry.is_regular_file()) {
            entries[name] = *ReadWholeFile(entry.path());
        } else {
            entries[name] = entry.is_directory() ? "<folder>" : "<other>";
        }
    }
    return entries;
}

// A newline at the end of the text adds no empty last line, so a table of 8 rows and a header
// gives 9 entries.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the
// content is there for the next call to read. Binary mode and truncation make the file exactly the
// given bytes.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Two group counts by two decays by 2 replicates make 8 runs. The seed is 2^32 - 1, so that
// replicate 1 wraps to seed 0. Tests change single items by position (1 for groups, 5 for rounds,
// 7 for decay, 9 for replicates, the last for the seed), so a new option must not shift these.
const std::vector<std::string> Small{"--groups", "2,3", "--search", "3", "--rounds", "6", "--decay", "0,4",
                                     "--replicates", "2", "--seed", "4294967295"};

/// The plan that Small asks for.
SweepPlan SmallPlan() {
    // Must be kept in step with Small: the saved parts and the sweep.json that tests prepare come
    // from this plan, and a sweep started with Small has to recognise them as its own.
    SweepPlan plan;
    plan.Give(SettingKey::Groups, {2, 3});
    plan.Give(SettingKey::Search, {SearchArea{3}});
    plan.Give(SettingKey::Rounds, {6});
    plan.Give(SettingKey::Decay, {Decay::Power0, Decay::Power4});
    plan.Replicates = 2;
    plan.Seed = 4294967295u;
    return plan;
}

// googletest builds a new fixture for each test, so the scratch folder, the last messages and the
// reference files are never shared between tests.
class SweepTest : public ::testing::Test {
protected:
    // Returns the command's exit status: in these tests 0 is a finished or verified sweep, 1 one
    // that was interrupted or could not finish or be verified, and 2 a refusal. The defaults never
    // ask to stop and leave the system as it is; tests pass their own to interrupt a sweep, or to
    // make threads or memory run short.
    int Sweep(std::vector<std::string> args, const fs::path& out,
              const std::function<bool()>& stopRequested = [] { return false; }, const SweepSystem& system = {}) {
        // An empty path adds no --out, for the tests that bring their own or that ask for the help
        // or the version.
        if (!out.empty()) args.insert(args.end(), {"--out", out.string()});
        const auto entry = [&](int argc, const char* const* argv, std::ostream& o, std::ostream& err) {
            return SweepCommand(argc, argv, o, err, SingleProcess(), stopRequested, system);
        };
        const testing::CommandResult result = testing::RunInProcess(entry, "vantiro-sweep", args);
        // Overwritten by each call, so a test must look at the messages before it sweeps again.
        messages = result.Err;
        printed = result.Out;
        return result.Status;
    }

    /// The folder of a sweep of Small that was killed once every run was saved.
    void SavedButNotJoined(const fs::path& out) {
        // Builds by hand what a kill between the last run and the join leaves: the record, and one
        // part for each of the 8 runs. A sweep that finds these has nothing left to compute, so
        // tests can aim at the join, or at a single part that they spoil.
        const SweepPlan plan = SmallPlan();
        fs::create_directories(out / ".vantiro-sweep");
        WriteFile(out / "sweep.json", SweepRecord::Of(plan).ToJson());
        for (int64_t run = 0; run < *plan.RunCount(); ++run) {
            // A part holds the run's line of runs.csv followed by its lines of rounds.csv, in one
            // frame, so neither can be saved without the other.
            const SweepRunRows rows = *ExecuteSweepRun(plan, run);
            WriteFile(Part(out, run), EncodeRunRecord(RunRecord::Of(plan, run, rows.Run + rows.Rounds)));
        }
    }
    static fs::path Part(const fs::path& out, int64_t run) {
        return out / ".vantiro-sweep" / ("run-" + std::to_string(run) + ".part");
    }

    /// Small run to its end once, for the tests to compare with.
    const std::map<std::string, std::string>& Whole() {
        // The empty map means that the reference has not been made yet. The first call leaves the
        // finished folder at scratch / "whole", which several tests then change; the comparison
        // still holds, because the snapshot is kept in memory. EXPECT is used since ASSERT cannot
        // return from a function that gives a value.
        if (whole_.empty()) {
            EXPECT_EQ(Sweep(Small, scratch / "whole"), 0) << messages;
            whole_ = Snapshot(scratch / "whole");
        }
        return whole_;
    }

    // Must stay declared above scratch: members are initialised in the order of their declaration,
    // and scratch is bound to this one's path.
    testing::ScratchFolder scratchFolder;
    const fs::path& scratch = scratchFolder.Path();
    // Standard error of the last Sweep. A sweep in a forked child fills the child's copy, so such
    // tests send the text to the parent with Say.
    std::string messages;
    std::string printed;

private:
    std::map<std::string, std::string> whole_;
};

TEST_F(SweepTest, WritesOneRowPerRunInRunOrderWhateverTheJobs) {
    // The same sweep with one job and with two: the order in which runs end may differ, the bytes
    // of the files may not.
    std::vector<std::string> oneJob = Small, twoJobs = Small;
    oneJob.insert(oneJob.end(), {"--jobs", "1"});
    twoJobs.insert(twoJobs.end(), {"--jobs", "2"});
    ASSERT_EQ(Sweep(oneJob, scratch / "a"), 0) << messages;
    ASSERT_EQ(Sweep(twoJobs, scratch / "b"), 0) << messages;
    const auto files = Snapshot(scratch / "a");
    EXPECT_EQ(files, Snapshot(scratch / "b"));
    // Exactly its three files: the working files are gone.
    ASSERT_EQ(files.size(), 3u);

    const auto runs = Lines(files.at("runs.csv"));
    // The header and 2 groups x 2 decays x 2 replicates.
    ASSERT_EQ(runs.size(), 1u + 8u);
    EXPECT_EQ(runs[0],
              "run,point,replicate,seed,groups,discrimination,rounds,search,decay,shape,rounds_played,stop,"
              "similar,dissimilarity,information,isolation_1,isolation_2,isolation_3,isolation_4,"
              "rows,cols,agents,shares,radius");
    // Points vary the decay fastest, then the groups; replicate k has seed S + k mod 2^32.
    const char* starts[] = {"0,0,0,4294967295,2,none,6,3,0,d,", "1,0,1,0,2,none,6,3,0,d,",
                            "2,1,0,4294967295,2,none,6,3,4,d,", "3,1,1,0,2,none,6,3,4,d,",
                            "4,2,0,4294967295,3,none,6,3,0,d,", "5,2,1,0,3,none,6,3,0,d,",
                            "6,3,0,4294967295,3,none,6,3,4,d,", "7,3,1,0,3,none,6,3,4,d,"};
    // Adds up how many lines rounds.csv should have, from the rounds that each run says it played.
    int roundRows = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string& row = runs[static_cast<std::size_t>(i) + 1];
        // Searching backwards from position 0 can match there alone, so this asks whether the row
        // starts with the expected text.
        EXPECT_EQ(row.rfind(starts[i], 0), 0u) << row;
        const auto stop = row.find("round limit") != std::string::npos || row.find("no moves") != std::string::npos ||
                          row.find("one group") != std::string::npos;
        EXPECT_TRUE(stop) << row;
        // rounds_played is the column right after the compared start, and stoi stops at the comma
        // behind it. Round 0, the state before any move, has a line too, so a run of 6 rounds adds
        // 7.
        roundRows += 1 + std::stoi(row.substr(std::string(starts[i]).size()));
        // The world ends the row. Before it, two groups leave isolation_3 and isolation_4 empty,
        // three only isolation_4.
        const std::string world = i < 4 ? ",55,55,2500,90/10,15" : ",55,55,2500,70/15/15,15";
        ASSERT_EQ(row.substr(row.size() - world.size()), world) << row;
        // With the world cut off, the row ends in its isolation columns. Two groups leave the last
        // two empty and so end in two commas; three groups leave one empty and end in one.
        const std::string measures = row.substr(0, row.size() - world.size());
        EXPECT_EQ(measures.substr(measures.size() - (i < 4 ? 2 : 1)), i < 4 ? ",," : ",") << row;
    }
    const auto rounds = Lines(files.at("rounds.csv"));
    EXPECT_EQ(rounds[0], "run,round,moves,count_1,count_2,count_3,count_4,similar,dissimilarity,information,"
                         "isolation_1,isolation_2,isolation_3,isolation_4");
    // The header is not counted.
    EXPECT_EQ(static_cast<int>(rounds.size()) - 1, roundRows);
    EXPECT_EQ(rounds[1].rfind("0,0,0,", 0), 0u) << rounds[1];

    // sweep.json records the plan, the format and the results' checksums.
    const auto record = SweepRecord::FromJson(files.at("sweep.json"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Format, 2);
    EXPECT_EQ(record->Plan, SmallPlan());
    ASSERT_TRUE(record->Results);
    // Computed here from the files as they lie in the folder, so the record has to describe the
    // final bytes.
    EXPECT_EQ(record->Results->Runs, Checksum::Of(files.at("runs.csv")));
    EXPECT_EQ(record->Results->Rounds, Checksum::Of(files.at("rounds.csv")));
}

TEST_F(SweepTest, AKilledSweepResumesToTheFilesOfAnUninterruptedOne) {
    // Longer than Small, at 2 x 24 = 48 runs of up to 40 rounds, so that a kill has a chance to
    // land while runs are still being made. If the sweep ends first, the test still checks that
    // repeating it changes nothing.
    const std::vector<std::string> longer{"--groups", "2,4", "--search", "3", "--rounds", "40",
                                          "--replicates", "24", "--seed", "77", "--jobs", "2"};
    ASSERT_EQ(Sweep(longer, scratch / "whole"), 0) << messages;
    for (int delayMs : {150, 400}) {
        const fs::path out = scratch / ("killed" + std::to_string(delayMs));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves by _exit, without returning into googletest or running the fixture's
        // destructor, which belongs to the parent and its scratch folder.
        if (child == 0) ::_exit(Sweep(longer, out));
        // The resume below takes the recorded seed, so the kill comes after the record is
        // named: on a slow machine (a sanitized build under load) that takes longer than 150 ms.
        bool ended = false;
        // Ends when the record is there or the child has gone. waitpid with WNOHANG returns the
        // child's id once it has ended, and has then collected it.
        while (!ended && !fs::exists(out / "sweep.json")) {
            ended = ::waitpid(child, nullptr, WNOHANG) == child;
            ::usleep(1000);
        }
        // A child already collected must not be signalled: its process id may belong to another
        // process by then.
        if (!ended) {
            ::usleep(static_cast<useconds_t>(delayMs) * 1000);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // Without --seed the resumed sweep takes the recorded one; --jobs may differ.
        std::vector<std::string> resumed(longer.begin(), longer.end() - 4);
        // The four items cut off are --seed 77 and --jobs 2; only --jobs comes back, with another
        // value. The files must come out alike all the same, which they can do only with seed 77.
        resumed.insert(resumed.end(), {"--jobs", "1"});
        ASSERT_EQ(Sweep(resumed, out), 0) << messages;
        EXPECT_EQ(Snapshot(out), Snapshot(scratch / "whole")) << "killed after " << delayMs << " ms";
    }
}

TEST_F(SweepTest, AnInterruptedSweepKeepsItsSavedRunsAndResumes) {
    const fs::path out = scratch / "interrupted";
    // Stops as soon as the first run is saved.
    const auto firstSaved = [&out] {
        // The form with an error code is used because the sweep may ask before the working folder
        // exists; a missing path is then simply false.
        std::error_code ec;
        return fs::exists(out / ".vantiro-sweep" / "run-0.part", ec);
    };
    std::vector<std::string> oneJob = Small;
    // One job keeps runs from being made side by side, so the stop comes soon after run 0 is
    // saved, with others still to do.
    oneJob.insert(oneJob.end(), {"--jobs", "1"});
    EXPECT_EQ(Sweep(oneJob, out, firstSaved), 1);
    EXPECT_EQ(messages, "interrupted; repeat the command to resume\n");
    EXPECT_TRUE(fs::exists(out / ".vantiro-sweep" / "run-0.part"));
    // No result appears before the join, so an interrupted folder cannot be mistaken for a
    // finished one.
    EXPECT_FALSE(fs::exists(out / "runs.csv"));
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), Whole());
}

// One way of spoiling the folder made by SavedButNotJoined. It is given --out and changes one or
// two parts in the working folder.
struct Damage {
    const char* name;
    std::function<void(const fs::path& out)> apply;
};

// googletest calls PrintTo to show a parameter; without it a failing case would be listed by the
// bytes of its struct. The other structs below have theirs for the same reason.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

// SweepTest is a Test already, so the parameter comes from WithParamInterface; TestWithParam would
// bring in a second Test base.
class DamagedParts : public SweepTest, public ::testing::WithParamInterface<Damage> {};

// A bad part must cost no more than its run: the sweep still ends with status 0 and the reference
// files, and says that it repeats a run. The message matters as much as the files, since it shows
// that the damage was noticed.
TEST_P(DamagedParts, AreRunAgainNeverJoined) {
    const auto& whole = Whole();
    const fs::path out = scratch / "damaged";
    SavedButNotJoined(out);
    GetParam().apply(out);
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
    EXPECT_NE(messages.find("running it again"), std::string::npos) << messages;
}

// The cases below are built outside the fixture, where its protected Part cannot be reached, so
// these two helpers spell out the path again.
std::string PartOf(const fs::path& out, int64_t run) {
    return *ReadWholeFile(out / ".vantiro-sweep" / ("run-" + std::to_string(run) + ".part"));
}
void SetPart(const fs::path& out, int64_t run, const std::string& content) {
    WriteFile(out / ".vantiro-sweep" / ("run-" + std::to_string(run) + ".part"), content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedParts,
    ::testing::Values(
        Damage{"Emptied", [](const fs::path& out) { SetPart(out, 2, ""); }},
        Damage{"CutAtALineEnd",
               [](const fs::path& out) {
                   // The search starts one byte before the last, so a newline that ends the part
                   // is passed over and the whole last line goes: with the lines "a" and "b", "a"
                   // and its newline remain. What is left looks like a complete text with a line
                   // too few.
                   const std::string part = PartOf(out, 2);
                   SetPart(out, 2, part.substr(0, part.rfind('\n', part.size() - 2) + 1));
               }},
        Damage{"CutMidLine",
               [](const fs::path& out) {
                   // Seven bytes off the end, without regard to where lines end.
                   const std::string part = PartOf(out, 5);
                   SetPart(out, 5, part.substr(0, part.size() - 7));
               }},
        Damage{"OneByteChanged",
               [](const fs::path& out) {
                   std::string part = PartOf(out, 3);
                   // Writes 2 over a 1 and 1 over anything else, so the byte is sure to change
                   // while the length stays the same.
                   part[part.size() - 30] = part[part.size() - 30] == '1' ? '2' : '1';
                   SetPart(out, 3, part);
               }},
        Damage{"RandomBytes",
               [](const fs::path& out) {
                   // A fixed seed gives the same 900 bytes each time, so a failure can be
                   // repeated.
                   std::mt19937 random(5);
                   std::string bytes(900, '\0');
                   for (char& c : bytes) c = static_cast<char>(random());
                   SetPart(out, 7, bytes);
               }},
        Damage{"TwoPartsSwapped",
               [](const fs::path& out) {
                   // Both parts stay intact frames, so nothing in their bytes is wrong; they can
                   // be told apart only by the run that each one names. Run 1 is replicate 1 of
                   // point 0, run 6 replicate 0 of point 3.
                   const std::string one = PartOf(out, 1), six = PartOf(out, 6);
                   SetPart(out, 1, six);
                   SetPart(out, 6, one);
               }},
        Damage{"GrownBeyondAnyRunsSize",
               [](const fs::path& out) { fs::resize_file(out / ".vantiro-sweep" / "run-6.part", uint64_t{1} << 36); }},
        Damage{"APartReplacedByAFolder",
               [](const fs::path& out) {
                   const fs::path part = out / ".vantiro-sweep" / "run-4.part";
                   // The folder gets another inside it, so that it is not empty and cannot be
                   // cleared by removing a single entry.
                   fs::remove(part);
                   fs::create_directories(part / "inside");
               }}),
    [](const auto& test) { return std::string(test.param.name); });

/// A system short of threads or of memory: how many worker threads start before the next
/// fails, how many runs on worker threads fail for want of memory (each worker stops at its
/// first), and from which of its runs the calling thread fails alike (-1: none).
struct Shortage {
    const char* name;
    int startable;
    int workerRunsShort;
    int callingThreadShortFrom;
    // Expected of the first, short sweep: 0 where the remaining threads can do all runs, 1 where
    // even the calling thread fails.
    int status;
    // Part of the message that tells the user what ran short and how the sweep went on.
    const char* says;
};

void PrintTo(const Shortage& shortage, std::ostream* os) { *os << shortage.name; }

class ShortOfThreadsOrMemory : public SweepTest, public ::testing::WithParamInterface<Shortage> {};

// Runs Small on a system that fails as the case says, through the two hooks of SweepSystem. Where
// the sweep cannot finish, a second one on the ordinary system completes it; either way the folder
// must end up like the reference.
TEST_P(ShortOfThreadsOrMemory, GoesOnWithWhatItHasAndOtherwiseKeepsWhatItSaved) {
    const Shortage& shortage = GetParam();
    const auto& whole = Whole();
    const fs::path out = scratch / "short";
    // Atomic because worker threads count their failures at the same time.
    std::atomic<int> started{0}, workerFailures{shortage.workerRunsShort}, callingRuns{0};
    // Taken before the sweep starts, since the run hook has to know whether it is on this thread
    // or on a worker.
    const std::thread::id calling = std::this_thread::get_id();
    SweepSystem system;
    system.StartWorker = [&](std::function<void()> work) {
        // Counts attempts: with 2 startable, the first two see 0 and 1 and start, and the third
        // sees 2 and throws. The error is the one that std::thread itself throws when the system
        // has no thread to give, and its text appears in the expected message.
        if (started++ >= shortage.startable) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::jthread(std::move(work));
    };
    system.CarryOutRun = [&](const SweepPlan& plan, int64_t id, const std::function<bool()>& stop) {
        if (std::this_thread::get_id() == calling) {
            // With 3, the calling thread's runs 0, 1 and 2 succeed and the fourth throws. With -1
            // the first test is false, so nothing is counted and nothing fails.
            if (shortage.callingThreadShortFrom >= 0 && callingRuns++ >= shortage.callingThreadShortFrom) throw std::bad_alloc();
        } else if (workerFailures-- > 0) {
            // The first workerRunsShort runs tried on workers fail. With 4 workers and 4 failures,
            // each worker stops at its first run, and the calling thread is left with all the
            // work.
            throw std::bad_alloc();
        }
        return ExecuteSweepRun(plan, id, stop);
    };
    std::vector<std::string> fourJobs = Small;
    fourJobs.insert(fourJobs.end(), {"--jobs", "4"});
    EXPECT_EQ(Sweep(fourJobs, out, [] { return false; }, system), shortage.status) << messages;
    EXPECT_NE(messages.find(shortage.says), std::string::npos) << messages;
    // A sweep that gave up must not have written results, and the command repeated must find a
    // folder that it can resume.
    if (shortage.status != 0) {
        EXPECT_FALSE(fs::exists(out / "runs.csv"));
        ASSERT_EQ(Sweep(Small, out), 0) << messages;
    }
    EXPECT_EQ(Snapshot(out), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortOfThreadsOrMemory,
    ::testing::Values(
        Shortage{"NoThreadStarts", 0, 0, -1, 0,
                 "no thread could be started (Resource temporarily unavailable); running one run at a time"},
        Shortage{"TwoOfFourStart", 2, 0, -1, 0,
                 "2 of 4 threads could be started (Resource temporarily unavailable); running 2 runs at once"},
        Shortage{"AWorkerIsShortOfMemory", 4, 1, -1, 0, "a thread stopped for lack of memory; its run is carried out again"},
        Shortage{"EveryWorkerIsShortOfMemory", 4, 4, -1, 0, "a thread stopped for lack of memory"},
        Shortage{"TheCallingThreadAloneIsShortOfMemory", 0, 0, 3, 1,
                 "out of memory for a run; the saved runs are kept: repeat the command"},
        Shortage{"EveryThreadIsShortOfMemory", 4, 4, 0, 1, "out of memory for a run"}),
    [](const auto& test) { return std::string(test.param.name); });

// The join is the one step that puts runs.csv and rounds.csv in place, so a stop in its midst must
// leave the folder exactly as it was: every part still there, and no piece of a result.
TEST_F(SweepTest, AnInterruptedJoinKeepsEverySavedRun) {
    const auto& whole = Whole();
    const fs::path out = scratch / "joining";
    SavedButNotJoined(out);
    const auto saved = Snapshot(out);
    // Every run is saved, so the stop is first asked for while the parts are joined.
    std::atomic<int> asked{0};
    // The first three questions are answered no, so the stop falls at the fourth.
    EXPECT_EQ(Sweep(Small, out, [&asked] { return ++asked > 3; }), 1);
    EXPECT_EQ(messages, "interrupted; repeat the command to resume\n");
    EXPECT_EQ(Snapshot(out), saved);
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
}

// Two folders of the same name are treated differently. In an unfinished sweep .vantiro-sweep is
// the working folder and goes when the sweep ends, with any half-written file in it; beside
// finished results it is not the sweep's, and its contents must survive.
TEST_F(SweepTest, ItsOwnLeftoversGoAndTheUsersStay) {
    const auto& whole = Whole();
    const fs::path out = scratch / "leftovers";
    SavedButNotJoined(out);
    // A file on its way into --out when the sweep was killed.
    WriteFile(out / ".vantiro-sweep" / ".vantiro-a1B2c3", "half of runs.csv");
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);

    // In a finished folder, a .vantiro-sweep of the user's is not the sweep's.
    fs::create_directories(out / ".vantiro-sweep");
    WriteFile(out / ".vantiro-sweep" / "mine.txt", "mine");
    // The results are already complete, so this call verifies them and has no reason to touch the
    // working folder's name.
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(*ReadWholeFile(out / ".vantiro-sweep" / "mine.txt"), "mine");
}

// Runs once for each way of creating a file that SweepSystem lets a test choose.
class KilledWhileJoining : public SweepTest, public ::testing::WithParamInterface<AnonymousFile::Creation> {};

INSTANTIATE_TEST_SUITE_P(BothWays, KilledWhileJoining, BothCreations(), CreationTestName);

// Where the file system has no nameless files, runs.csv and rounds.csv are written under
// hidden names until the join ends: those must lie where the resumed sweep clears them.
TEST_P(KilledWhileJoining, LeavesNothingInTheFolderThatAResumeKeeps) {
    const auto& whole = Whole();
    const fs::path out = scratch / "joining";
    SavedButNotJoined(out);
    SweepSystem system;
    system.Creation = GetParam();
    // The child reports "joining" from inside the stop question, and is killed once the parent has
    // seen that word. The kill therefore falls in the join, not at some moment that depends on
    // timing.
    const testing::ChildOutcome child = testing::RunForked(
        [&](int sayFd) {
            int asked = 0;
            // Every run is saved, so the stop is first asked for while the parts are joined.
            return Sweep(Small, out,
                         [&] {
                             if (++asked > 3) {
                                 testing::Say(sayFd, "joining");
                                 // Never answers, so the join stays open until the kill. The loop
                                 // is there because pause returns after a handled signal.
                                 for (;;) ::pause();
                             }
                             return false;
                         },
                         system);
        },
        "joining");
    ASSERT_EQ(child.Signal, SIGKILL) << child.Said;
    for (const auto& [name, content] : Snapshot(out)) {
        // An entry of the working folder such as .vantiro-sweep/run-0.part may remain, as a resume
        // clears that folder. A name such as .vantiro-a1B2c3 directly in --out may not, because
        // nothing would remove it later. Names of other kinds, such as sweep.json, pass.
        EXPECT_TRUE(name.starts_with(".vantiro-sweep") || !name.starts_with(".vantiro-")) << name << " left in --out";
    }
    // The resume creates its files in the same way as the killed sweep did.
    ASSERT_EQ(Sweep(Small, out, [] { return false; }, system), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
}

// A folder that is not empty and holds no sweep.json is otherwise refused. One that holds just the
// working folder is what a sweep leaves when killed very early, so it must be taken as new.
TEST_F(SweepTest, ANewSweepKilledBeforeItsRecordIsNamedStartsAfresh) {
    const auto& whole = Whole();
    const fs::path out = scratch / "abandoned";
    fs::create_directories(out / ".vantiro-sweep");
    WriteFile(out / ".vantiro-sweep" / ".vantiro-a1B2c3", "half of sweep.json");
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
}

// The folder is renamed under the running sweep, from within its stop question. It can finish in
// the new place only if it keeps to the folder that it opened, and does not look its path up
// again.
TEST_F(SweepTest, AFolderRenamedWhileItRunsIsStillTheOneItFinishes) {
    const auto& whole = Whole();
    const fs::path out = scratch / "renamed", moved = scratch / "moved";
    // The sweep asks from more than one thread whether to stop.
    std::mutex guard;
    bool renamed = false;
    std::vector<std::string> oneJob = Small;
    oneJob.insert(oneJob.end(), {"--jobs", "1"});
    ASSERT_EQ(Sweep(oneJob, out,
                    [&] {
                        const std::lock_guard lock(guard);
                        std::error_code ec;
                        // The flag makes the rename happen once. It waits for run 0 to be saved,
                        // so that the sweep has certainly begun to write.
                        if (!renamed && fs::exists(out / ".vantiro-sweep" / "run-0.part", ec)) {
                            fs::rename(out, moved);
                            renamed = true;
                        }
                        return false;
                    }),
              0)
        << messages;
    // Without this the test would also pass if the rename had never taken place.
    EXPECT_TRUE(renamed);
    // A sweep that went back to the path would have made the folder anew here.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Snapshot(moved), whole);
}

TEST_F(SweepTest, ResultsMadeAgainAreResumedAfterAnInterruption) {
    const auto& whole = Whole();
    const fs::path out = scratch / "whole";
    // With one result missing, the finished sweep has to be computed again, since its parts went
    // when it ended. The file can be removed without harm to the comparison: whole is the copy in
    // memory.
    fs::remove(out / "runs.csv");
    std::vector<std::string> oneJob = Small;
    oneJob.insert(oneJob.end(), {"--jobs", "1"});
    // Stops the new computation after its first run, as in the interruption of a new sweep.
    const auto firstSaved = [&out] {
        std::error_code ec;
        return fs::exists(out / ".vantiro-sweep" / "run-0.part", ec);
    };
    EXPECT_EQ(Sweep(oneJob, out, firstSaved), 1);
    // sweep.json no longer claims results, so the saved run counts when resuming.
    EXPECT_FALSE(SweepRecord::FromJson(*ReadWholeFile(out / "sweep.json"))->Results);
    // Kept, so the resume below has a run to start from.
    EXPECT_TRUE(fs::exists(out / ".vantiro-sweep" / "run-0.part"));
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
}

// Goes through three states of a finished folder: intact, where nothing changes; one result
// damaged, where the sweep stops with status 1; and both results missing, where they are computed
// again. A damaged file is left to the user because it might hold something they want.
TEST_F(SweepTest, AFinishedSweepIsVerifiedWhenRepeated) {
    const auto& whole = Whole();
    const fs::path out = scratch / "whole";
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);

    // A damaged result is reported, never overwritten.
    std::string runs = whole.at("runs.csv");
    // Puts 1 over a 0 and 0 over anything else, so the byte in the middle always changes while the
    // size stays.
    runs[runs.size() / 2] = runs[runs.size() / 2] == '0' ? '1' : '0';
    WriteFile(out / "runs.csv", runs);
    EXPECT_EQ(Sweep(Small, out), 1);
    EXPECT_NE(messages.find("runs.csv' does not match"), std::string::npos) << messages;
    EXPECT_NE(messages.find("remove it and repeat the command"), std::string::npos) << messages;
    EXPECT_EQ(*ReadWholeFile(out / "runs.csv"), runs);

    // A missing one is made again.
    fs::remove(out / "runs.csv");
    fs::remove(out / "rounds.csv");
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
}

/// A finished result replaced by something that is not a plain file, though it may read the
/// same.
struct NotAFile {
    // One thing to put in the place of runs.csv; put is given the path, already cleared, and the
    // content that the file had.
    const char* name;
    std::function<void(const fs::path& result, const std::string& content)> put;
};

void PrintTo(const NotAFile& replacement, std::ostream* os) { *os << replacement.name; }

class AFinishedResultReplaced : public SweepTest, public ::testing::WithParamInterface<NotAFile> {};

// For the link, the bytes read would match the recorded checksum, so the kind of entry has to be
// judged and not just its content. For the pipe, an ordinary open for reading would wait for a
// writer that never comes. The message must speak of the kind of file, not of a mismatch.
TEST_P(AFinishedResultReplaced, IsNotAFileNotAChecksumMismatch) {
    const auto& whole = Whole();
    const fs::path out = scratch / "whole";
    fs::remove(out / "runs.csv");
    GetParam().put(out / "runs.csv", whole.at("runs.csv"));
    // Taken after the replacement, so the comparison at the end shows that the sweep left the odd
    // entry in place.
    const auto before = Snapshot(out);
    EXPECT_EQ(Sweep(Small, out), 1);
    EXPECT_NE(messages.find("runs.csv' is not a regular file, so it cannot be verified; put the file itself there, or "
                            "remove it and repeat the command"),
              std::string::npos)
        << messages;
    EXPECT_EQ(Snapshot(out), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AFinishedResultReplaced,
    ::testing::Values(NotAFile{"ALinkToAnIdenticalCopy",
                               [](const fs::path& result, const std::string& content) {
                                   // The copy goes into the scratch folder, beside --out and not
                                   // in it, and the link reaches it by a path relative to --out.
                                   // Otherwise the copy itself would be a stray file in the
                                   // sweep's folder.
                                   WriteFile(result.parent_path().parent_path() / "copy.csv", content);
                                   fs::create_symlink("../copy.csv", result);
                               }},
                      NotAFile{"AFolder", [](const fs::path& result, const std::string&) { fs::create_directory(result); }},
                      NotAFile{"ANamedPipe",
                               [](const fs::path& result, const std::string&) { ::mkfifo(result.c_str(), 0600); }}),
    [](const auto& test) { return std::string(test.param.name); });

/// The record of the sweep whose files are `whole` as the earliest vantiro-sweep (0.1.0) wrote
/// it: without a format, and with no checksums of its results.
SweepRecord EarliestRecord(const std::map<std::string, std::string>& whole) {
    SweepRecord earliest = *SweepRecord::FromJson(whole.at("sweep.json"));
    earliest.Version = "0.1.0";
    // 0 stands for a record that names no format.
    earliest.Format = 0;
    earliest.Results.reset();
    return earliest;
}

TEST_F(SweepTest, AFolderOfAnUnknownFormatIsRefusedNamingTheFormatsRead) {
    const auto& whole = Whole();
    const fs::path out = scratch / "later";
    fs::create_directories(out);
    // Everything but the format is what this program wrote itself, so a refusal can only come from
    // the number 999.
    SweepRecord later = *SweepRecord::FromJson(whole.at("sweep.json"));
    later.Format = 999;
    WriteFile(out / "sweep.json", later.ToJson());
    const auto before = Snapshot(out);
    EXPECT_EQ(Sweep(Small, out), 2);
    EXPECT_NE(messages.find("later' holds a sweep of format 999, written by vantiro-sweep " VANTIRO_VERSION
                            "; this vantiro-sweep (" VANTIRO_VERSION ") reads formats 1 to 2 and the earliest folders, "
                            "without a format, only: use the version that wrote it, or name a new folder"),
              std::string::npos)
        << messages;
    // A folder of an unknown format may mean anything, so nothing in it is altered.
    EXPECT_EQ(Snapshot(out), before);
}

// What counts is whether the sweep is finished. Another version might make other runs, so its
// unfinished work is not continued; finished results that carry checksums can be verified whoever
// wrote them.
TEST_F(SweepTest, AFolderOfAnotherVersionIsOnlyVerified) {
    const auto& whole = Whole();
    const SweepRecord older = EarliestRecord(whole);

    // Unfinished: refused, naming both versions, and left alone.
    const fs::path unfinished = scratch / "unfinished";
    fs::create_directories(unfinished / "parts");
    WriteFile(unfinished / "sweep.json", older.ToJson());
    // The earliest folders kept their runs under parts, not under .vantiro-sweep; these must be
    // left alone too.
    WriteFile(unfinished / "parts" / "run-0.csv", "0,0,0\n");
    const auto before = Snapshot(unfinished);
    EXPECT_EQ(Sweep(Small, unfinished), 2);
    EXPECT_NE(messages.find("unfinished sweep of vantiro-sweep 0.1.0"), std::string::npos) << messages;
    EXPECT_NE(messages.find("this is vantiro-sweep " VANTIRO_VERSION), std::string::npos) << messages;
    EXPECT_EQ(Snapshot(unfinished), before);

    // Finished, with the checksums of its results: nothing to do.
    SweepRecord checked = *SweepRecord::FromJson(whole.at("sweep.json"));
    // Only the version differs: the format and the checksums stay as they are now, so the results
    // can be verified.
    checked.Version = "0.1.9";
    const fs::path finished = scratch / "finished";
    fs::create_directories(finished);
    WriteFile(finished / "sweep.json", checked.ToJson());
    WriteFile(finished / "runs.csv", whole.at("runs.csv"));
    WriteFile(finished / "rounds.csv", whole.at("rounds.csv"));
    const auto done = Snapshot(finished);
    EXPECT_EQ(Sweep(Small, finished), 0) << messages;
    EXPECT_EQ(Snapshot(finished), done);
}

// The map has 5 rows and 4 columns. Radius 1 needs at least 3 each way and fits; radius 2 needs 5,
// so the columns fail in the second combination. The message names the groups, search and radius
// of that combination, and no size, because the map itself fixes it.
TEST_F(SweepTest, AStartMapThatDoesNotFitARadiusIsNamedWithTheOtherListsButNoSize) {
    const fs::path map = scratch / "map.txt";
    WriteFile(map, "1200\n0112\n1010\n2100\n1000\n");
    EXPECT_EQ(Sweep({"--start", map.string(), "--radius", "1,2", "--search", "1"}, scratch / "out"), 2);
    EXPECT_EQ(messages, "vantiro-sweep: --start: the map's 4 columns are outside 5 to 2048 (at least 2 x radius + 1, so "
                        "that a field of radius 2 never wraps onto itself) (with groups 2, search 1, radius 2)\n");
    // The lists are checked before --out is made.
    EXPECT_FALSE(fs::exists(scratch / "out"));
}

// Compares two programs: for each line of runs.csv, vantiro-run is started with the settings read
// from that line, and its metrics must equal the run's lines of rounds.csv. This shows that a line
// of runs.csv is enough to make the run again.
TEST_F(SweepTest, EachRunOfAWorldSweepIsTheRunThatVantiroRunMakesOfItsSettings) {
    const fs::path map = scratch / "map.txt";
    WriteFile(map, "0120\n1000\n0021\n");
    // The first sweep makes its worlds from sizes, a density and shares, the second takes a map;
    // between them they cover both ways of giving a world.
    const std::vector<std::vector<std::string>> sweeps{
        {"--size", "21x30,25", "--density", "0.7", "--shares", "70/30", "--radius", "4,6", "--search", "3,global",
         "--rounds", "4", "--replicates", "2", "--seed", "9"},
        {"--start", map.string(), "--radius", "1", "--search", "1", "--rounds", "3", "--replicates", "2", "--seed", "4"}};
    for (const auto& args : sweeps) {
        // args refers to an element of the vector itself, so the difference of addresses is its
        // index, 0 or 1, and each sweep gets its own folder.
        const fs::path out = scratch / ("worlds-" + std::to_string(&args - sweeps.data()));
        ASSERT_EQ(Sweep(args, out), 0) << messages;
        const auto files = Snapshot(out);
        const std::vector<std::string> runs = Lines(files.at("runs.csv")), rounds = Lines(files.at("rounds.csv"));
        // The header, and 2 sizes x 2 radii x 2 searches x 2 replicates = 16 runs; the map's sweep
        // has just its 2 replicates.
        ASSERT_EQ(runs.size(), args.front() == "--start" ? 3u : 17u);
        for (std::size_t i = 1; i < runs.size(); ++i) {
            // The run's settings and world, as runs.csv names them, given to vantiro-run.
            std::vector<std::string> columns;
            std::istringstream row(runs[i]);
            for (std::string field; std::getline(row, field, ',');) columns.push_back(field);
            // runs.csv has 24 columns, the last being the radius at index 23. The resize makes the
            // positions used below exist even if a row came out short.
            columns.resize(24);
            std::vector<std::string> run{"--seed", columns[3], "--groups", columns[4], "--discrimination", columns[5],
                                         "--rounds", columns[6], "--search", columns[7], "--decay", columns[8],
                                         "--shape", columns[9], "--radius", columns[23], "--metrics",
                                         (scratch / "metrics.csv").string()};
            if (args.front() == "--start") {
                run.insert(run.end(), {"--start", map.string()});
            } else {
                // The number of agents is passed, not the density: the row names the count that
                // was really placed, such as 441 on the 21 x 30 = 630 cells at density 0.7.
                run.insert(run.end(), {"--size", columns[19] + "x" + columns[20], "--agents", columns[21], "--shares",
                                       columns[22]});
            }
            const auto entry = [](int argc, const char* const* argv, std::ostream& o, std::ostream& e) {
                return RunCommand(argc, argv, o, e);
            };
            const testing::CommandResult result = testing::RunInProcess(entry, "vantiro-run", run);
            ASSERT_EQ(result.Status, 0) << result.Err;
            const std::vector<std::string> expected = Lines(*testing::ReadWholeFile(scratch / "metrics.csv"));
            std::vector<std::string> got;
            for (const std::string& line : rounds) {
                // The comma in the prefix keeps run 1 apart from runs 10 to 15. With the run's
                // number cut off, the line has the form that vantiro-run writes.
                if (line.rfind(columns[0] + ",", 0) == 0) got.push_back(line.substr(columns[0].size() + 1));
            }
            // The first line of the metrics is their header and is skipped.
            EXPECT_EQ(got, std::vector<std::string>(expected.begin() + 1, expected.end())) << runs[i];
        }
    }
}

TEST_F(SweepTest, AFolderOfFormatOneWithoutWorldsIsVerifiedWhenFinishedAndRefusedWhenNot) {
    // The Small sweep as vantiro-sweep 0.2.0 wrote it, before sweeps had worlds: its runs.csv
    // has no world columns, and its sweep.json names no world.
    const fs::path format1 = fs::path(VANTIRO_TEST_DATA) / "sweep-format-1";
    const fs::path finished = scratch / "finished";
    // A copy, so that the test cannot change the stored data.
    fs::copy(format1, finished);
    const auto done = Snapshot(finished);
    EXPECT_EQ(Sweep(Small, finished), 0) << messages;
    EXPECT_EQ(Snapshot(finished), done);

    const fs::path unfinished = scratch / "unfinished";
    fs::create_directories(unfinished);
    SweepRecord record = *SweepRecord::FromJson(*testing::ReadWholeFile(format1 / "sweep.json"));
    EXPECT_EQ(record.Format, 1);
    EXPECT_EQ(record.Plan, SmallPlan());  // the default world, though sweep.json names none
    std::string json = *testing::ReadWholeFile(format1 / "sweep.json");
    // Cuts the results out of the text, from their name up to the name of the seed, which makes
    // the record that of an unfinished sweep. The rest of the file stays as format 1 wrote it.
    // This relies on "results" standing before "seed" in the stored file.
    json.erase(json.find("  \"results\""), json.find("  \"seed\"") - json.find("  \"results\""));
    WriteFile(unfinished / "sweep.json", json);
    const auto before = Snapshot(unfinished);
    // The same record that was verified above with its results is refused without them, with
    // status 2 and nothing changed.
    EXPECT_EQ(Sweep(Small, unfinished), 2);
    EXPECT_NE(messages.find("unfinished sweep of vantiro-sweep 0.2.0; finish it with that version"), std::string::npos)
        << messages;
    EXPECT_EQ(Snapshot(unfinished), before);
}

/// What is left of the results in a finished folder of the earliest format, whose sweep.json
/// has no format and records no checksums.
struct EarliestResults {
    const char* name;
    std::optional<std::string> runs;  ///< runs.csv, none when removed; "" for the sweep's own
    std::optional<std::string> rounds;
};

void PrintTo(const EarliestResults& results, std::ostream* os) { *os << results.name; }

class EarliestFormat : public SweepTest, public ::testing::WithParamInterface<EarliestResults> {};

// With no checksums to compare with, even intact results cannot be confirmed, so any result still
// there leads to status 1 and an unchanged folder. Only when both are gone is there nothing to
// doubt, and the sweep computes them again.
TEST_P(EarliestFormat, CannotBeVerifiedUntilItsResultsAreRemovedAndMadeAgain) {
    const auto& whole = Whole();
    const SweepRecord earliest = EarliestRecord(whole);
    const fs::path out = scratch / "earliest";
    fs::create_directories(out);
    WriteFile(out / "sweep.json", earliest.ToJson());
    WriteFile(out / "notes.txt", "mine\n");
    for (const auto& [name, content] : {std::pair{"runs.csv", GetParam().runs}, std::pair{"rounds.csv", GetParam().rounds}}) {
        // Nothing is written for a missing value, and the reference's own file for an empty one.
        // Other text is written as it stands.
        if (content) WriteFile(out / name, content->empty() ? whole.at(name) : *content);
    }
    const auto before = Snapshot(out);
    if (GetParam().runs || GetParam().rounds) {
        EXPECT_EQ(Sweep(Small, out), 1);
        EXPECT_NE(messages.find("earliest' cannot be verified: its sweep.json, written by vantiro-sweep 0.1.0, records no "
                                "checksums of runs.csv and rounds.csv; run the sweep again into a new folder, or remove "
                                "runs.csv and rounds.csv from it to compute them again"),
                  std::string::npos)
            << messages;
        EXPECT_EQ(Snapshot(out), before);
        return;
    }
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    // Equal to the reference but for the user's file, so sweep.json must have been replaced by a
    // present-day record with checksums.
    auto expected = whole;
    expected["notes.txt"] = "mine\n";
    EXPECT_EQ(Snapshot(out), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EarliestFormat,
                         ::testing::Values(EarliestResults{"IntactCopies", "", ""},
                                           EarliestResults{"GarbageInRuns", "garbage\n", ""},
                                           EarliestResults{"OnlyRoundsLeft", std::nullopt, ""},
                                           EarliestResults{"BothRemoved", std::nullopt, std::nullopt}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepTest, ADifferentSweepIsRefusedAndTheFolderLeftAsItWas) {
    // Called for the finished folder that it leaves, not for its value.
    Whole();
    const fs::path out = scratch / "whole";
    const auto before = Snapshot(out);
    std::vector<std::string> other = Small;
    // Item 1 is the list of groups; the last item, changed further down, is the seed. Either makes
    // other runs than those in the folder.
    other[1] = "2,4";
    EXPECT_EQ(Sweep(other, out), 2);
    EXPECT_NE(messages.find("different sweep"), std::string::npos) << messages;
    std::vector<std::string> otherSeed = Small;
    otherSeed.back() = "1";
    EXPECT_EQ(Sweep(otherSeed, out), 2);
    EXPECT_EQ(Snapshot(out), before);

    fs::create_directories(scratch / "other");
    // A folder with a file of the user's and no sweep.json is not taken over, even though nothing
    // in it would be overwritten.
    WriteFile(scratch / "other" / "notes.txt", "mine\n");
    EXPECT_EQ(Sweep(Small, scratch / "other"), 2);
    EXPECT_NE(messages.find("holds no sweep"), std::string::npos) << messages;
    EXPECT_EQ(Snapshot(scratch / "other").size(), 1u);
}

/// A sweep begun with some options and resumed with others that make the same runs.
struct SameRuns {
    const char* name;
    std::vector<std::string> begun;
    std::vector<std::string> resumed;
};

void PrintTo(const SameRuns& same, std::ostream* os) { *os << same.name; }

class ResumedWithOptionsOfTheSameRuns : public SweepTest, public ::testing::WithParamInterface<SameRuns> {};

// Options that spell out a default, or leave it out, must be seen as the same sweep. The sweep is
// begun one way, stopped after its first run and resumed the other way. The comparison covers
// sweep.json too, so the record has to end up as the first command alone would have left it.
TEST_P(ResumedWithOptionsOfTheSameRuns, EndsWithTheFilesOfTheSweepThatBeganIt) {
    const auto with = [](const std::vector<std::string>& extra) {
        // One job, so that the stop comes before the other runs are done.
        std::vector<std::string> args{"--search", "3", "--rounds", "6", "--replicates", "3", "--seed", "9", "--jobs", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    ASSERT_EQ(Sweep(with(GetParam().begun), scratch / "whole"), 0) << messages;
    const auto whole = Snapshot(scratch / "whole");
    const fs::path out = scratch / "resumed";
    const auto firstSaved = [&out] {
        std::error_code ec;
        return fs::exists(out / ".vantiro-sweep" / "run-0.part", ec);
    };
    ASSERT_EQ(Sweep(with(GetParam().begun), out, firstSaved), 1) << messages;
    ASSERT_EQ(Sweep(with(GetParam().resumed), out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
    // Repeated once finished, the folder is verified and left as it is.
    ASSERT_EQ(Sweep(with(GetParam().resumed), out), 0) << messages;
    EXPECT_EQ(Snapshot(out), whole);
}

// The default world is 55 x 55 = 3025 cells with 2500 agents. The same proportion on 40 x 40 =
// 1600 cells gives 1322.3, hence 1322, and a density of 0.8264 gives 2499.86 agents on 3025 cells,
// which is rounded to 2500. The default shares depend on the groups: 90/10 for two, 70/15/15 for
// three.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResumedWithOptionsOfTheSameRuns,
    ::testing::Values(SameRuns{"DefaultSharesGiven", {}, {"--shares", "90/10"}},
                      SameRuns{"DefaultSharesLeftOut", {"--shares", "90/10"}, {}},
                      SameRuns{"DefaultSharesOfThreeGroups", {"--groups", "3"}, {"--shares", "70/15/15"}},
                      SameRuns{"DefaultAgentsGiven", {}, {"--agents", "2500"}},
                      SameRuns{"DefaultAgentsOfASizeLeftOut", {"--size", "40", "--agents", "1322"}, {"--size", "40"}},
                      SameRuns{"ADensityOfTheDefaultAgents", {}, {"--density", "0.8264"}}),
    [](const auto& test) { return std::string(test.param.name); });

/// Two plans that differ where `change` changes the second, and how they differ.
struct PlanChange {
    const char* name;
    // Applied before the plan is copied, so both plans have it; empty where the defaults will do.
    std::function<void(SweepPlan& both)> common;
    std::function<void(SweepPlan& other)> change;
    // No value where the two plans make the same runs, however differently they are written.
    std::optional<std::vector<std::string>> difference;  ///< setting, here, there
};

void PrintTo(const PlanChange& change, std::ostream* os) { *os << change.name; }

class PlansCompared : public ::testing::TestWithParam<PlanChange> {};

TEST_P(PlansCompared, DifferOnlyInTheRunsTheyMake) {
    SweepPlan plan;
    if (GetParam().common) GetParam().common(plan);
    SweepPlan other = plan;
    GetParam().change(other);
    // The unchanged plan is the "here" of the answer and the changed one the "there", so the order
    // of this call decides the order of the two texts.
    const std::optional<PlanDifference> difference = plan.DifferenceFrom(other);
    ASSERT_EQ(difference.has_value(), GetParam().difference.has_value());
    if (!difference) return;
    EXPECT_EQ((std::vector<std::string>{difference->Setting, difference->Here, difference->There}), *GetParam().difference);
}

// The first cases differ in writing only and must give no difference. 2500 agents is the default
// for size 55 but not for size 40, so with both sizes it is a real one. Order counts as well:
// groups 3,2 differ from groups 2, and each text is the option that would ask for that list.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlansCompared,
    ::testing::Values(
        PlanChange{"DefaultSharesGiven", {}, [](SweepPlan& p) { p.Give(SettingKey::Shares, {GroupShares{0, 90, 10, 0, 0}}); }, std::nullopt},
        PlanChange{"DefaultAgentsGiven", {}, [](SweepPlan& p) { p.Give(SettingKey::Agents, {2500}); }, std::nullopt},
        PlanChange{"ADensityOfTheDefaultAgents", {},
                   [](SweepPlan& p) { p.Give(SettingKey::Density, {DecimalFraction{8264, 4}}); }, std::nullopt},
        PlanChange{"TheDefaultAgentsOfOneSizeOnly", [](SweepPlan& p) { p.Give(SettingKey::Size, {std::pair{40, 40}, std::pair{55, 55}}); },
                   [](SweepPlan& p) { p.Give(SettingKey::Agents, {2500}); },
                   std::vector<std::string>{"agents", "the default agents", "--agents 2500"}},
        PlanChange{"OtherShares", {}, [](SweepPlan& p) { p.Give(SettingKey::Shares, {GroupShares{0, 60, 40, 0, 0}}); },
                   std::vector<std::string>{"shares", "the default shares", "--shares 60/40"}},
        PlanChange{"TheFirstOfTwoDifferences", {},
                   [](SweepPlan& p) {
                       // The radius is given first and yet the rounds are named: the difference
                       // reported follows a fixed order of the settings, not the order in which
                       // they were given.
                       p.Give(SettingKey::Radius, {5});
                       p.Give(SettingKey::Rounds, {8, 9});
                   },
                   std::vector<std::string>{"rounds", "--rounds 100", "--rounds 8,9"}},
        PlanChange{"OtherSearch", {}, [](SweepPlan& p) { p.Give(SettingKey::Search, {SearchArea{3}, GlobalSearch}); },
                   std::vector<std::string>{"search", "--search 9", "--search 3,global"}},
        PlanChange{"OtherGroups", {}, [](SweepPlan& p) { p.Give(SettingKey::Groups, {3, 2}); },
                   std::vector<std::string>{"groups", "--groups 2", "--groups 3,2"}},
        PlanChange{"OtherDiscrimination", {}, [](SweepPlan& p) { p.Give(SettingKey::Discrimination, {true}); },
                   std::vector<std::string>{"discrimination", "--discrimination none", "--discrimination exists"}},
        PlanChange{"OtherDecaysAndShapes", {},
                   [](SweepPlan& p) {
                       // Both lists differ from the defaults, and decay is the one named.
                       p.Give(SettingKey::Decay, {Decay::Nb, Decay::Power0});
                       p.Give(SettingKey::Shape, {ImpactShape::FourthRoot});
                   },
                   std::vector<std::string>{"decay", "--decay 4", "--decay nb,0"}},
        PlanChange{"OtherShapes", {}, [](SweepPlan& p) { p.Give(SettingKey::Shape, {ImpactShape::FourthRoot, ImpactShape::RiseAndFall}); },
                   std::vector<std::string>{"shape", "--shape d", "--shape d^1/4,RU"}},
        PlanChange{"OtherSizes", {}, [](SweepPlan& p) { p.Give(SettingKey::Size, {std::pair{40, 60}, std::pair{40, 40}}); },
                   std::vector<std::string>{"size", "--size 55", "--size 40x60,40"}},
        PlanChange{"OtherDensities", [](SweepPlan& p) { p.Give(SettingKey::Density, {DecimalFraction{5, 1}}); },
                   [](SweepPlan& p) { p.Give(SettingKey::Density, {DecimalFraction{25, 2}, DecimalFraction{5, 1}}); },
                   std::vector<std::string>{"agents", "--density 0.5", "--density 0.25,0.5"}},
        PlanChange{"OtherSharesOfThreeGroups",
                   [](SweepPlan& p) {
                       p.Give(SettingKey::Groups, {3});
                       p.Give(SettingKey::Shares, {GroupShares{0, 50, 30, 20, 0}});
                   },
                   [](SweepPlan& p) { p.Give(SettingKey::Shares, {GroupShares{0, 40, 30, 30, 0}}); },
                   std::vector<std::string>{"shares", "--shares 50/30/20", "--shares 40/30/30"}},
        PlanChange{"OtherRadii", {}, [](SweepPlan& p) { p.Give(SettingKey::Radius, {3, 15}); },
                   std::vector<std::string>{"radius", "--radius 15", "--radius 3,15"}},
        PlanChange{"OtherReplicates", {}, [](SweepPlan& p) { p.Replicates = 3; },
                   std::vector<std::string>{"replicates", "--replicates 10", "--replicates 3"}},
        PlanChange{"OtherSeed", {}, [](SweepPlan& p) { p.Seed = 1; },
                   std::vector<std::string>{"seed", "--seed 0", "--seed 1"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A sweep may clear its own working folder, but must not judge other files by their names. Three
// files beside an unfinished sweep, two of them with hidden names like those of temporaries, must
// outlast its end.
TEST_F(SweepTest, TheUsersFilesBesideASweepAreLeftAlone) {
    const auto& whole = Whole();
    const fs::path out = scratch / "shared";
    SavedButNotJoined(out);
    // Names that look like a writer's temporaries are still the user's.
    for (const char* name : {".sweep.json.a1b2c3", ".runs.csv.x", "notes.txt"}) WriteFile(out / name, name);
    ASSERT_EQ(Sweep(Small, out), 0) << messages;
    auto expected = whole;
    for (const char* name : {".sweep.json.a1b2c3", ".runs.csv.x", "notes.txt"}) expected[name] = name;
    EXPECT_EQ(Snapshot(out), expected);

    // A new sweep still needs an empty folder, whatever the names.
    fs::create_directories(scratch / "lookalikes");
    // Were such a name taken for a leftover, the folder would count as empty and the sweep would
    // start in it.
    WriteFile(scratch / "lookalikes" / ".sweep.json.a1b2c3", "{");
    EXPECT_EQ(Sweep(Small, scratch / "lookalikes"), 2);
    EXPECT_EQ(Snapshot(scratch / "lookalikes").size(), 1u);
}

// The test holds the lock that a running sweep would hold. flock belongs to the open file
// description and not to the process, so the sweep's own attempt fails although it runs in this
// very process.
TEST_F(SweepTest, AFolderHeldByAnotherSweepIsRefusedUntouched) {
    const fs::path out = scratch / "held";
    SavedButNotJoined(out);
    const auto before = Snapshot(out);
    const int descriptor = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(Sweep(Small, out), 2);
    EXPECT_NE(messages.find("another sweep is writing to"), std::string::npos) << messages;
    EXPECT_EQ(Snapshot(out), before);
    ::close(descriptor);
    // Closing the descriptor gave the lock back, so the same folder can now be finished.
    EXPECT_EQ(Sweep(Small, out), 0) << messages;
}

TEST_F(SweepTest, AnUnfinishedFolderThatCannotBeWrittenIsRefusedBeforeAnyRun) {
    // Root is needed twice: the folder has to belong to another user than the sweep, and the child
    // has to change to an ordinary one.
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user's needs root";
    const fs::path out = scratch / "theirs";
    SavedButNotJoined(out);
    // One run is missing, so the sweep would have work to do if it did not first find out that it
    // cannot write.
    fs::remove(out / ".vantiro-sweep" / "run-3.part");
    ::chmod(scratch.c_str(), 0755);
    const auto before = Snapshot(out);
    const testing::ChildOutcome child = testing::RunForked([&](int sayFd) {
        // The group goes first: once the user is no longer root, setgid would fail. Status 90 is
        // none that the sweep gives, so a failed change of user shows up in the check of the
        // status.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 90;
        const int status = Sweep(Small, out);
        // messages is filled in the child alone, so the text has to be sent over.
        testing::Say(sayFd, messages);
        return status;
    });
    EXPECT_EQ(child.Status, 2) << child.Said;
    EXPECT_NE(child.Said.find("Permission denied"), std::string::npos) << child.Said;
    EXPECT_EQ(Snapshot(out), before);
}

/// In a child of its own, a file system mounted at `place` for the child alone; false where the
/// system does not allow it.
bool MountPrivately(const fs::path& place, unsigned long flags, const char* options) {
    fs::create_directories(place);
    // The order matters: first a mount namespace of the child's own, then every mount in it made
    // private, and only then the new file system. Without the second step the mount could spread
    // to the namespace that the child came from. The first failure ends the chain.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", place.c_str(), "tmpfs", flags, options) == 0;
}

/// A place where --out cannot be made, or a new sweep cannot start, prepared in a child (which
/// may mount a file system of its own or stop being root): the --out to give, or nothing where
/// this system cannot make such a place.
struct UnusablePlace {
    const char* name;
    std::function<std::optional<fs::path>(const fs::path& scratch)> prepare;
    const char* highestMade;  ///< the first folder the sweep makes there, in the scratch folder
    // The reason that the user must be given, with the system's own words for the error.
    const char* says;
};

void PrintTo(const UnusablePlace& place, std::ostream* os) { *os << place.name; }

class RefusedWhereItMakesItsFolder : public SweepTest, public ::testing::WithParamInterface<UnusablePlace> {};

// The place is made, used and looked at in the child, since the mount, the limit or the change of
// user must not reach the test program. The child reports a folder left behind as text, because
// the parent could not see into the child's file system.
TEST_P(RefusedWhereItMakesItsFolder, SaysWhyAndLeavesNoFolderItMade) {
    const UnusablePlace& place = GetParam();
    const testing::ChildOutcome child = testing::RunForked([&](int sayFd) {
        const std::optional<fs::path> out = place.prepare(scratch);
        // 77 is kept for places that cannot be made here; the parent turns it into a skipped test,
        // not a failure.
        if (!out) return 77;
        const int status = Sweep(Small, *out);
        testing::Say(sayFd, messages);
        // Looked at here: a file system that the child mounted goes with it.
        std::error_code ec;
        if (fs::exists(scratch / place.highestMade, ec)) testing::Say(sayFd, "\nleft behind");
        return status;
    });
    if (child.Status == 77) GTEST_SKIP() << "this system cannot make such a place";
    EXPECT_EQ(child.Status, 2) << child.Said;
    EXPECT_NE(child.Said.find(place.says), std::string::npos) << child.Said;
    EXPECT_EQ(child.Said.find("left behind"), std::string::npos) << child.Said;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWhereItMakesItsFolder,
    ::testing::Values(
        UnusablePlace{"ReadOnlyFileSystem",
                      [](const fs::path& scratch) -> std::optional<fs::path> {
                          // The mount point is made first, while the scratch folder can still be
                          // written; the empty read-only file system then covers it.
                          if (!MountPrivately(scratch / "ro", MS_RDONLY, "size=64k")) return std::nullopt;
                          return scratch / "ro" / "sub";
                      },
                      "ro/sub", "ro/sub': Read-only file system"},
        UnusablePlace{"FolderWithoutWritePermission",
                      [](const fs::path& scratch) -> std::optional<fs::path> {
                          // The folder gets mode 0555, to be read and entered but not written,
                          // while scratch gets 0755 so that the ordinary user can reach it.
                          fs::create_directories(scratch / "locked");
                          ::chmod((scratch / "locked").c_str(), 0555);
                          ::chmod(scratch.c_str(), 0755);
                          // Root may write anywhere: the sweep runs as an ordinary user then.
                          if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::nullopt;
                          return scratch / "locked" / "sub";
                      },
                      "locked/sub", "locked/sub': Permission denied"},
        UnusablePlace{"NoFreeInodes",
                      [](const fs::path& scratch) -> std::optional<fs::path> {
                          const fs::path full = scratch / "full";
                          if (!MountPrivately(full, 0, "size=1m,nr_inodes=16")) return std::nullopt;
                          // Room for --out and one folder in it, not for the working folder.
                          int files = 0;
                          // Makes files until the system refuses one. Each descriptor is a
                          // temporary that closes at once, so the loop uses up inodes and not open
                          // files.
                          while (FileDescriptor(::open((full / std::to_string(files)).c_str(), O_CREAT | O_WRONLY, 0600)).IsOpen()) {
                              ++files;
                          }
                          // Two files have to be there to be removed. The two inodes set free then
                          // serve for new and new/sub, and the working folder is the first thing
                          // that fails.
                          if (files < 2) return std::nullopt;
                          fs::remove(full / "0");
                          fs::remove(full / "1");
                          return full / "new" / "sub";
                      },
                      "full/new", "No space left on device"},
        UnusablePlace{"FileSizeLimit",
                      [](const fs::path& scratch) -> std::optional<fs::path> {
                          // With a limit of 0, folders can still be made but a write to a file
                          // fails. The system would also send SIGXFSZ, which ends a process by
                          // default, so it is ignored and the write returns its error. The failure
                          // comes with sweep.json, after the folders are made, so they have to be
                          // removed again.
                          const rlimit none{0, 0};
                          ::signal(SIGXFSZ, SIG_IGN);
                          if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return std::nullopt;
                          return scratch / "new" / "sub";
                      },
                      "new", "sweep.json': File too large"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepTest, AFolderThatCannotBeListedIsRefused) {
    const fs::path out = scratch / "unlistable";
    fs::create_directories(out);
    // The file gives the folder something that a sweep must not overlook: mode 0300 lets it enter
    // the folder and create files but not list them, so it cannot know whether the folder is
    // empty.
    WriteFile(out / "notes.txt", "mine\n");
    ::chmod(out.c_str(), 0300);
    // Root may list anything: the sweep runs as an ordinary user in a child.
    if (::geteuid() == 0) {
        ::chmod(scratch.c_str(), 0755);
        // The owner's bits of the mode apply to the owner only, so the folder is given to the user
        // that the child becomes.
        ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    }
    const testing::ChildOutcome child = testing::RunForked([&](int sayFd) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 90;
        const int status = Sweep(Small, out);
        testing::Say(sayFd, messages);
        return status;
    });
    ::chmod(out.c_str(), 0700);
    // Refused by the sweep itself; a child that could not change its user would have ended with
    // 90.
    EXPECT_EQ(child.Status, 2);
    EXPECT_NE(child.Said.find("Permission denied"), std::string::npos) << child.Said;
    // The user's file is still the only entry, now that the folder can be listed again.
    EXPECT_EQ(Snapshot(out).size(), 1u);
}

// Options that a sweep must refuse, and a piece of the message that has to name what is wrong.
struct BadSweep {
    std::vector<std::string> args;
    std::string mentions;
};

void PrintTo(const BadSweep& bad, std::ostream* os) {
    for (const auto& arg : bad.args) *os << arg << ' ';
}

class SweepRejects : public SweepTest, public ::testing::WithParamInterface<BadSweep> {};

// Aims the refused options at a finished sweep, where a command that began to write before it had
// checked everything would show in the snapshot.
TEST_P(SweepRejects, WithStatusTwoAndLeavesResultsAlone) {
    Whole();
    const auto before = Snapshot(scratch / "whole");
    const std::vector<std::string>& args = GetParam().args;
    // A case that is about --out brings its own, and Sweep is then given an empty path so that no
    // second one is added.
    const bool ownOut = std::find(args.begin(), args.end(), "--out") != args.end();
    EXPECT_EQ(Sweep(args, ownOut ? fs::path() : scratch / "whole"), 2);
    EXPECT_NE(messages.find(GetParam().mentions), std::string::npos) << messages;
    // The first newline must be the last character, so the complaint is a single line.
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
    EXPECT_EQ(Snapshot(scratch / "whole"), before);
}

// The list 1,2,...,1000. With 10001 replicates it makes 10,001,000 runs, just over the limit of
// 10,000,000.
const std::string ManyRounds = [] {
    std::string list;
    for (int r = 1; r <= 1000; ++r) list.append(r > 1 ? "," : "").append(std::to_string(r));
    return list;
}();

// The numbers follow from the defaults and the combination named. Radius 15 needs a side of 31, so
// 30 fails; a side of 40 allows (40 - 1) / 2 = 19 rings, so 20 fails; 40 x 40 cells hold at most
// 1599 agents and 55 x 55 at most 3024. The product of the long lists, 120,000 points by 1,000,000
// replicates, is far beyond 32 bits and must still be refused as too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepRejects,
    ::testing::Values(BadSweep{{"--colour", "red"}, "--colour"}, BadSweep{{"--groups", ""}, "empty item"},
                      BadSweep{{"--groups", "2,,4"}, "empty item"}, BadSweep{{"--decay", "4,"}, "empty item"},
                      BadSweep{{"--shape", "d,d^3"}, "d^3"}, BadSweep{{"--rounds", "10,0"}, "--rounds"},
                      BadSweep{{"--search", "global,31"}, "'31' is neither a number of rings"}, BadSweep{{"--replicates", "0"}, "--replicates"},
                      BadSweep{{"--jobs", "0"}, "--jobs"}, BadSweep{{"--seed", "-3"}, "--seed"},
                      BadSweep{{"--seed", "0x10"}, "--seed"}, BadSweep{{"--seed", "+5"}, "--seed"},
                      BadSweep{{"--seed", " 5"}, "--seed"}, BadSweep{{"--rounds", "1e3"}, "--rounds"},
                      BadSweep{{"--replicates", "5.0"}, "--replicates"},
                      BadSweep{{"--groups", "2,2"}, "'2' twice"}, BadSweep{{"--rounds", "10,010"}, "10 twice"},
                      BadSweep{{"--rounds", ManyRounds, "--replicates", "10001"}, "more than 10000000 runs"},
                      BadSweep{{"--rounds", ManyRounds, "--decay", "nb,0,1,2,3,4", "--shape", "d^2,d,d^1/2,d^1/4,RU",
                                "--search", "3,6,9,global", "--replicates", "1000000"},
                               "more than 10000000 runs"},
                      BadSweep{{"--out", "/proc/no-such-folder/results"}, "--out"},
                      BadSweep{{"--out", "/dev/null"}, "--out"}, BadSweep{{"--out", "--jobs"}, "looks like an option"},
                      // The world's lists: each value, then every combination of them.
                      BadSweep{{"--size", "55,2"}, "'2' is neither N nor RxC"},
                      BadSweep{{"--shares", "90/10,90/10"}, "'90/10' twice"},
                      BadSweep{{"--density", "0.8,0.80"}, "'0.80' twice"},
                      BadSweep{{"--size", "40,30"}, "--size: 30 is outside 31 to 2048 (at least 2 x radius + 1"},
                      BadSweep{{"--size", "40", "--radius", "5,20"}, "(with groups 2, search 9, size 40, radius 20)"},
                      BadSweep{{"--size", "40,100", "--search", "9,20"},
                               "--search: 20 rings is outside 1 to 19 (at most (the smaller side - 1) / 2 and 30) "
                               "(with groups 2, search 20, size 40, radius 15)"},
                      // The density of each size, and the groups that the shares fix, in the combination named.
                      BadSweep{{"--size", "55,11", "--radius", "2", "--search", "3", "--density", "0.001"},
                               "--density: 0.001 gives 0 agents on 121 cells; a run needs 1 to 120 "
                               "(with groups 2, search 3, size 11, radius 2)"},
                      BadSweep{{"--size", "11", "--radius", "2,6", "--search", "3", "--shares", "50/30/20"},
                               "(with groups 3, search 3, size 11, radius 6)"},
                      BadSweep{{"--shares", "90/10,70/15/15"}, "all of a sweep's shares give the same number of groups"},
                      BadSweep{{"--shares", "60/40", "--groups", "2,3"}, "--groups must then be 2 alone"},
                      BadSweep{{"--agents", "10", "--density", "0.5"}, "--agents and --density both give the agents"},
                      BadSweep{{"--size", "55,40", "--agents", "2000"}, "--agents: 2000 is outside 1 to 1599"},
                      BadSweep{{"--agents", "0"}, "--agents: 0 is outside 1 to 3024 (the grid's cells less one"},
                      BadSweep{{"--size", "40,55", "--agents", "2000,0"}, "--agents: 0 is outside 1 to 1599"},
                      BadSweep{{"--agents", "5000000"}, "--agents: 5000000 is outside 1 to 3024"},
                      BadSweep{{"--density", "0.0001"}, "--density: 0.0001 gives 0 agents on 3025 cells"},
                      BadSweep{{"--size", "40", "--rows", "40"}, "--size and --rows or --cols both give the sizes"},
                      BadSweep{{"--start", "/nonexistent-folder/map.txt"}, "--start: cannot read"},
                      BadSweep{{"--start", "/nonexistent-folder/map.txt", "--size", "40"}, "--size: the start map fixes"}),
    [](const auto& test) { return std::to_string(test.index); });

TEST_F(SweepTest, NumbersAreReadInDecimal) {
    std::vector<std::string> args = Small;
    // Leading zeros must leave no trace: the files, with sweep.json among them, equal those of
    // Small.
    args[5] = "006";  // --rounds
    args[9] = "02";   // --replicates
    ASSERT_EQ(Sweep(args, scratch / "zeros"), 0) << messages;
    EXPECT_EQ(Snapshot(scratch / "zeros"), Whole());
    // "nb" and "0" are two decays, both allowed in one list.
    args = Small;
    args[7] = "nb,0";
    EXPECT_EQ(Sweep(args, scratch / "nb-and-0"), 0) << messages;
}

TEST_F(SweepTest, HelpAndVersionGoToStandardOutput) {
    // The empty path leaves out --out, so both options must work without one. What they print is
    // looked for in printed, the standard output of the call.
    EXPECT_EQ(Sweep({"--version"}, {}), 0);
    EXPECT_EQ(printed, "vantiro-sweep " VANTIRO_VERSION "\n");
    EXPECT_EQ(Sweep({"--help"}, {}), 0);
    EXPECT_NE(printed.find("10000000 runs"), std::string::npos) << printed;
}


// A setting added later has a column in runs.csv only where a sweep lists other values than
// its default, so that the files of sweeps that leave it alone keep their bytes.
struct ColumnCase {
    // A setting's kind of column, the list that the sweep gives for it, if any, and whether
    // runs.csv should then show the column.
    const char* name;
    RunsColumn column;
    std::optional<std::vector<SettingValue>> list;
    bool shown;
};

class RunsColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(RunsColumns, AreShownAsTheRowSaysAndTheListAsks) {
    // The setting's default is the single value 1, so a list of 1 asks for nothing new, while 2,
    // or 1 and 2, does.
    const std::vector<SettingValue> defaults{SettingValue{int32_t{1}}};
    EXPECT_EQ(ColumnInRuns(GetParam().column, GetParam().list, defaults), GetParam().shown);
}

// Always and None decide without looking at the list. WhereListed does look: no list, or the
// default alone, hides the column, and another value shows it even when the default is listed
// beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunsColumns,
    ::testing::Values(
        ColumnCase{"AlwaysAtTheDefault", RunsColumn::Always, std::vector<SettingValue>{int32_t{1}}, true},
        ColumnCase{"AlwaysWithoutAList", RunsColumn::Always, std::nullopt, true},
        ColumnCase{"NeverWhenListed", RunsColumn::None, std::vector<SettingValue>{int32_t{2}}, false},
        ColumnCase{"LaterAtTheDefault", RunsColumn::WhereListed, std::vector<SettingValue>{int32_t{1}}, false},
        ColumnCase{"LaterWithoutAList", RunsColumn::WhereListed, std::nullopt, false},
        ColumnCase{"LaterListedAnotherValue", RunsColumn::WhereListed, std::vector<SettingValue>{int32_t{2}}, true},
        ColumnCase{"LaterListedBeside", RunsColumn::WhereListed, std::vector<SettingValue>{int32_t{1}, int32_t{2}}, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vantiro

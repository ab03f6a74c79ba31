// The headless runner as users start it: its exit statuses, broken standard output, signals,
// and its memory over long runs.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/anonymous_file.h"
#include "tests/support/command_line.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/require_ffmpeg.h"
#include "cli/run_command.h"
#include "tests/support/scratch_folder.h"
#include "io/signal_cleanup.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;
using testing::CommandResult;
using testing::ProcessOptions;
using testing::RunProcess;

/// A run that moves agents in every round, so that it lasts as long as asked.
std::vector<std::string> BusyRun(int rounds) {
    // The fixed seed makes the move counts repeatable: the closed-pipe test below expects 1266
    // moves in round 1 from these same options. Callers append their output options to the
    // returned list.
    return {"--seed", "5", "--shape", "d^2", "--decay", "nb", "--search", "3", "--rounds", std::to_string(rounds)};
}

// One command line and the exit status it must give: 0 for success, 1 for a failure while running
// or writing, 2 for a command line or output refused beforehand. The name also becomes the suffix
// of the test's name.
struct StatusRow {
    const char* name;
    std::vector<std::string> args;
    int status;
};

// Found by GoogleTest through argument-dependent lookup, so a failing row is reported by its name
// instead of a dump of its bytes.
void PrintTo(const StatusRow& row, std::ostream* os) { *os << row.name; }

class ExitStatusTable : public ::testing::TestWithParam<StatusRow> {};

TEST_P(ExitStatusTable, RowByRow) {
    const CommandResult result = RunProcess(VANTIRO_RUN_PROGRAM, GetParam().args);
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.Status, GetParam().status) << result.Err;
    // Status 2 promises that nothing was started, so the log must be empty. A run that fails with
    // 1 may already have printed rounds, so its output is left unchecked.
    if (GetParam().status == 2) {
        EXPECT_EQ(result.Out, "");
    }
}

// /dev/full opens normally and refuses the writes, so that failure comes during the run and gives
// 1. A file under a missing /proc folder cannot be created at all, which is known before the run
// and gives 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExitStatusTable,
    ::testing::Values(StatusRow{"Success", {"--seed", "7", "--rounds", "1", "--search", "3"}, 0},
                      StatusRow{"Help", {"--help"}, 0}, StatusRow{"Version", {"--version"}, 0},
                      StatusRow{"BadOption", {"--groups", "5"}, 2},
                      StatusRow{"UnusableOutput", {"--grid-out", "/proc/no-such-folder/grid"}, 2},
                      StatusRow{"WriteErrorInPlace", {"--seed", "7", "--rounds", "1", "--metrics", "/dev/full"}, 1}),
    [](const auto& test) { return std::string(test.param.name); });

// Standard output is broken in two ways: a device that refuses writes for lack of space, and a
// descriptor that is not open. Help and version texts are held to the same rule as the log, so a
// lost text is not reported as success.
TEST(RunProcess, AStandardOutputThatCannotBeWrittenFails) {
    ProcessOptions full;
    full.StdoutPath = "/dev/full";
    ProcessOptions closed;
    closed.CloseStdout = true;
    for (const ProcessOptions& options : {full, closed}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--seed", "7", "--rounds", "2", "--search", "3"}, {"--help"}, {"--version"}}) {
            const CommandResult result = RunProcess(VANTIRO_RUN_PROGRAM, args, options);
            EXPECT_EQ(result.Status, 1) << args[0] << ": " << result.Err;
            EXPECT_NE(result.Err.find("cannot write to standard output"), std::string::npos) << result.Err;
        }
    }
}

TEST(RunProcess, StandardOutputAsAnOutputFollowsTheLogUnlessItIsAFile) {
    const std::vector<std::string> args{"--seed", "7", "--rounds", "2", "--search", "3", "--grid-out", "/dev/stdout"};
    const CommandResult piped = RunProcess(VANTIRO_RUN_PROGRAM, args);
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out.rfind("#1 : 1029  \n#2 : 331  \nNormal End of Job\n", 0), 0u);
    // The log's 80 bytes are 12 for round 1, 11 for round 2, 18 for the heading and 3 matrix rows
    // of 13, newlines included. The grid adds 55 x 56 = 3080, so a missing or repeated part
    // changes the total of 3160.
    EXPECT_EQ(piped.Out.size(), 80u + 55u * 56u);  // the log, then the grid

    // Replacing the file that the log goes to would lose the log.
    testing::ScratchFolder scratch;
    ProcessOptions toFile;
    toFile.StdoutPath = (scratch / "log.txt").string();
    // The arguments are those of the piped run, so the refusal can come only from what standard
    // output is connected to.
    const CommandResult refused = RunProcess(VANTIRO_RUN_PROGRAM, args, toFile);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("is where standard output goes"), std::string::npos) << refused.Err;
}

/// Standard error sent somewhere, and an output named there: refused before the run when it
/// is a file (as for standard output), written after the messages when it is a pipe or device.
struct StandardErrorCase {
    const char* Name;
    const char* StderrPath;  ///< in the scratch folder unless absolute; "" for a captured pipe
    const char* GridOut;     ///< likewise
    int Status;
};

void PrintTo(const StandardErrorCase& row, std::ostream* os) { *os << row.Name; }

class StandardErrorAsAnOutput : public ::testing::TestWithParam<StandardErrorCase> {};

TEST_P(StandardErrorAsAnOutput, IsRefusedBeforeTheRunOnlyWhenItIsAFile) {
    const StandardErrorCase& row = GetParam();
    testing::ScratchFolder scratch;
    // Empty and absolute names pass through unchanged, so "" still asks for the captured pipe and
    // /dev names keep their meaning. A bare name such as log.txt is placed in the scratch folder.
    const auto place = [&scratch](const std::string& name) {
        return name.empty() || name.front() == '/' ? name : (scratch / name).string();
    };
    ProcessOptions options;
    options.StderrPath = place(row.StderrPath);
    const CommandResult result =
        RunProcess(VANTIRO_RUN_PROGRAM, {"--seed", "7", "--rounds", "2", "--search", "3", "--grid-out", place(row.GridOut)}, options);
    EXPECT_EQ(result.Status, row.Status) << result.Err;
    if (row.Status == 2) {
        EXPECT_EQ(result.Out, "");
        // In the refused case standard error was redirected to a file, so the message is looked
        // for in that file rather than in result.Err.
        EXPECT_NE(testing::ReadWholeFile(options.StderrPath)->find("is where standard error goes; name another file"),
                  std::string::npos);
    }
}

// In the first row both names resolve to the same scratch file, which replacing would destroy
// together with its messages. /dev/null has no content to lose, and /dev/stderr leads to the
// captured pipe, where the grid can follow the messages.
INSTANTIATE_TEST_SUITE_P(Cases, StandardErrorAsAnOutput,
                         ::testing::Values(StandardErrorCase{"AFile", "log.txt", "log.txt", 2},
                                           StandardErrorCase{"TheNullDevice", "/dev/null", "/dev/null", 0},
                                           StandardErrorCase{"APipe", "", "/dev/stderr", 0}),
                         [](const auto& test) { return std::string(test.param.Name); });

/// A run started from the shell with standard streams closed, and the files it writes to.
struct ClosedStreamsCase {
    const char* Name;
    const char* Script;
    std::vector<std::string> Files;
};

void PrintTo(const ClosedStreamsCase& closed, std::ostream* os) { *os << closed.Name; }

class ClosedStandardStreams : public ::testing::TestWithParam<ClosedStreamsCase> {};

// An output opened on the number of a closed standard stream would receive the log or the seed.
TEST_P(ClosedStandardStreams, TakeNoOutputAndAFailedLogFailsTheRun) {
    testing::ScratchFolder scratch;
    ProcessOptions options;
    // The paths reach the script as environment variables, so it can quote them as "$RUN" and
    // "$SCRATCH" without any escaping being done here.
    options.Environment = {{"RUN", VANTIRO_RUN_PROGRAM}, {"SCRATCH", scratch.Path().string()}};
    const std::string script = std::string("cd \"$SCRATCH\" && ") + GetParam().Script;
    const CommandResult result = RunProcess("/bin/bash", {"-c", script}, options);
    // The closing redirections apply to the runner alone, so the shell can still echo the status
    // on its own output. The run must report 1 because its log had nowhere to go, and no log text
    // may turn up beside that number.
    EXPECT_EQ(result.Out, "1\n") << result.Err;
    for (const std::string& name : GetParam().Files) {
        const std::optional<std::string> content = testing::ReadWholeFile((scratch / name).string());
        ASSERT_TRUE(content) << name;
        // The three searches match the parts that mark foreign text: " : " from a round line such
        // as "#1 : 1029", the label of the seed line, and the prefix of the runner's messages.
        EXPECT_EQ(content->find(" : "), std::string::npos) << name << " holds a log line: " << *content;
        EXPECT_EQ(content->find("seed: "), std::string::npos) << name << " holds the seed line: " << *content;
        EXPECT_EQ(content->find("vantiro-run: "), std::string::npos) << name << " holds a message: " << *content;
    }
}

// Opening a file takes the lowest free descriptor, so after <&- and >&- the output could land on
// number 0 or 1 and be mistaken for a standard stream. The scripts wait for cat before echoing the
// status, since otherwise the copied file might be read before it is complete. Reading a named
// pipe in the background lets the runner's open for writing proceed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedStandardStreams,
    ::testing::Values(
        ClosedStreamsCase{"ShellPipeWithoutInputAndOutput",
                          "\"$RUN\" --seed 7 --metrics >(cat > m.csv) <&- >&-; status=$?; wait $!; echo $status",
                          {"m.csv"}},
        ClosedStreamsCase{"NamedPipeWithoutInputAndOutput",
                          "mkfifo f; cat f > g & \"$RUN\" --seed 7 --grid-out f <&- >&-; status=$?; wait; echo $status",
                          {"g"}},
        // Without --seed, so that the seed line is printed.
        ClosedStreamsCase{"NamedPipeWithoutOutputAndError",
                          "mkfifo f; cat f > g & \"$RUN\" --grid-out f >&- 2>&-; status=$?; wait; echo $status",
                          {"g"}},
        ClosedStreamsCase{"TwoPipesWithoutAnyStandardStream",
                          "mkfifo f; cat f > g & \"$RUN\" --grid-out f --metrics >(cat > m.csv) <&- >&- 2>&-; "
                          "status=$?; wait; echo $status",
                          {"g", "m.csv"}}),
    [](const auto& test) { return std::string(test.param.Name); });

/// A movie named where a standard stream goes, or down a pipe of its own; run by bash from
/// the scratch folder, with $TTY a terminal that nothing reads.
struct MoviePlaceCase {
    const char* Name;
    const char* Script;
    int Status;
};

void PrintTo(const MoviePlaceCase& row, std::ostream* os) { *os << row.Name; }

class MoviePlace : public ::testing::TestWithParam<MoviePlaceCase> {};

// The log and ffmpeg writing into one pipe or terminal at once would spoil both; an MP4 needs
// a file it can seek in. Either is known before the run.
TEST_P(MoviePlace, ThatCannotWorkIsRefusedBeforeTheRun) {
    VANTIRO_REQUIRE_FFMPEG();
    const MoviePlaceCase& row = GetParam();
    testing::ScratchFolder scratch;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process,
    // and O_CLOEXEC keeps the master end out of the programs started below. grantpt and unlockpt
    // must both succeed before the other end can be opened by name.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0) << std::strerror(errno);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    ProcessOptions options;
    // The master end stays open until the run is over, because the terminal named by TTY cannot be
    // used without it. The scripts leave $RUN_OPTIONS unquoted so that the shell splits it into
    // separate arguments.
    options.Environment = {{"RUN", VANTIRO_RUN_PROGRAM},
                           {"SCRATCH", scratch.Path().string()},
                           {"TTY", ::ptsname(terminal)},
                           {"RUN_OPTIONS", "--seed 7 --size 31 --rounds 4 --movie-scale 1"}};
    const CommandResult result = RunProcess("/bin/bash", {"-c", std::string("cd \"$SCRATCH\" && ") + row.Script}, options);
    ::close(terminal);
    EXPECT_EQ(result.Status, row.Status) << result.Err;
    // A refusal must come before the first log line and must name the option at the very start of
    // the message. A movie that works leaves standard error empty, so stray ffmpeg messages would
    // fail the test too.
    if (row.Status == 2) {
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err.rfind("vantiro-run: --movie: ", 0), 0u) << result.Err;
    } else {
        EXPECT_EQ(result.Err, "");
    }
}

// Scripts that start with exec hand the runner's status straight to the test. In APipeOfItsOwn the
// movie sent through cat is compared byte for byte with one written to a file; if they differ, the
// && chain stops and its failure becomes the script's status instead of $s. Under timeout a
// hanging run would end with 124, which cannot pass for the expected 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoviePlace,
    ::testing::Values(
        MoviePlaceCase{"TheLogsPipe", "exec \"$RUN\" $RUN_OPTIONS --movie /dev/stdout --movie-format gif", 2},
        MoviePlaceCase{"TheMessagesPipe", "exec \"$RUN\" $RUN_OPTIONS --movie /dev/stderr --movie-format gif", 2},
        MoviePlaceCase{"TheLogsPipeByAnotherName", "exec \"$RUN\" $RUN_OPTIONS --movie /proc/self/fd/1 --movie-format webm", 2},
        MoviePlaceCase{"TheLogsTerminal", "exec \"$RUN\" $RUN_OPTIONS --movie \"$TTY\" --movie-format gif > \"$TTY\"", 2},
        MoviePlaceCase{"TheLogsFile", "exec \"$RUN\" $RUN_OPTIONS --movie log.gif > log.gif", 2},
        MoviePlaceCase{"TheNullDeviceWithTheLog", "exec \"$RUN\" $RUN_OPTIONS --movie /dev/stdout --movie-format gif > /dev/null", 0},
        MoviePlaceCase{"APipeOfItsOwn",
                       "\"$RUN\" $RUN_OPTIONS --movie >(cat > m.gif) --movie-format gif > log.txt; s=$?; wait $!; "
                       "\"$RUN\" $RUN_OPTIONS --movie f.gif > /dev/null && cmp -s m.gif f.gif && exit $s",
                       0},
        MoviePlaceCase{"AnMp4DownAPipe",
                       "\"$RUN\" $RUN_OPTIONS --movie >(cat > m.mp4) --movie-format mp4; s=$?; wait $!; exit $s", 2},
        MoviePlaceCase{"AnMp4OnTheNullDevice", "exec \"$RUN\" $RUN_OPTIONS --movie /dev/null --movie-format mp4", 0},
        // Any terminal, not only the log's: /dev/tty is another device than the log's /dev/pts/N.
        // (timeout: a movie waiting on a terminal nothing reads fails instead of hanging.)
        MoviePlaceCase{"ATerminalOfItsOwn",
                       "exec timeout 60 \"$RUN\" $RUN_OPTIONS --movie \"$TTY\" --movie-format gif > log.txt", 2},
        // Refused by its type at once, not after waiting for a reader that never comes.
        MoviePlaceCase{"AnMp4OnANamedPipe", "mkfifo m.mp4 && exec timeout 60 \"$RUN\" $RUN_OPTIONS --movie m.mp4", 2}),
    [](const auto& test) { return std::string(test.param.Name); });

// Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default. Signal 0 together
// with the text "File too large" shows that the programs get a failed write instead and report it.
TEST(RunProcess, AFileSizeLimitIsAFailedWriteNotASignal) {
    testing::ScratchFolder scratch;
    ProcessOptions limited;
    // The limit is set in the child, since lowering the hard limit here would bind the test
    // process and the tests after it. It covers regular files and not pipes, so the captured
    // output is not cut at 2048 bytes.
    limited.InChild = [] {
        const rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    std::vector<std::string> run = BusyRun(40);
    run.insert(run.end(), {"--metrics", (scratch / "m.csv").string()});
    const CommandResult runner = RunProcess(VANTIRO_RUN_PROGRAM, run, limited);
    EXPECT_EQ(runner.Signal, 0);
    EXPECT_EQ(runner.Status, 1);
    EXPECT_NE(runner.Err.find("File too large"), std::string::npos) << runner.Err;
    // The metrics file that hit the limit must not stay behind half written.
    EXPECT_TRUE(fs::is_empty(scratch.Path()));

    const CommandResult sweep = RunProcess(
        VANTIRO_SWEEP_PROGRAM,
        {"--rounds", "40", "--search", "3", "--replicates", "2", "--seed", "1", "--out", (scratch / "sweep").string()},
        limited);
    EXPECT_EQ(sweep.Signal, 0);
    EXPECT_EQ(sweep.Status, 1);
    EXPECT_NE(sweep.Err.find("File too large"), std::string::npos) << sweep.Err;
}

// Without --seed the runner prints the seed it chose on standard error, and here that write fails.
// The run must stop before its first log line and leave no grid, because a result with an unknown
// seed could not be repeated.
TEST(RunProcess, ASeedThatCannotBeReportedFailsTheRun) {
    testing::ScratchFolder scratch;
    ProcessOptions fullStderr;
    fullStderr.StderrPath = "/dev/full";
    const CommandResult result =
        RunProcess(VANTIRO_RUN_PROGRAM, {"--rounds", "2", "--search", "3", "--grid-out", (scratch / "g").string()}, fullStderr);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

// The signal is sent once round 2 is in the log, when the run is under way and far from its 100000
// rounds. SIGKILL cannot be caught, so the folder stays empty in that case only if the unfinished
// outputs have no name in it.
TEST(RunProcess, ASignalEndsItAsTheSignalDoesAndLeavesNoFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        testing::ScratchFolder scratch;
        std::vector<std::string> args = BusyRun(100000);
        args.insert(args.end(), {"--grid-out", (scratch / "grid.txt").string(), "--metrics", (scratch / "m.csv").string()});
        ProcessOptions options;
        options.Watch = "#2 : ";
        options.WhenSeen = [signal](int pid) { ::kill(pid, signal); };
        const CommandResult result = RunProcess(VANTIRO_RUN_PROGRAM, args, options);
        EXPECT_EQ(result.Signal, signal);
        EXPECT_TRUE(fs::is_empty(scratch.Path())) << "after signal " << signal;
    }
}

/// vantiro-run as its main starts it, in a forked child whose outputs are made under hidden
/// names, as on a file system without nameless files; ended by `signal` once its log reaches
/// round 2, sent by kill or, for SIGPIPE, by closing the pipe that the log goes to. Returns the
/// signal that ended it (0 if none did); `hiddenNames` tells whether there were any when it
/// was sent.
int EndedWithHiddenNames(const std::vector<std::string>& args, int signal, const fs::path& folder, bool& hiddenNames) {
    int log[2];
    // Close-on-exec keeps programs started by the runner from holding the pipe open, which would
    // delay end of file and SIGPIPE. A failure returns 0, which matches none of the signals the
    // callers expect.
    if (::pipe2(log, O_CLOEXEC) != 0) return 0;
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(log[0]);
        ::dup2(log[1], STDOUT_FILENO);
        // An ignored SIGPIPE is inherited across fork, and the write would then fail with an error
        // instead of ending the child by the signal.
        std::signal(SIGPIPE, SIG_DFL);
        // This must come before RunCommand creates its outputs, or a signal could arrive while
        // hidden names exist and nothing is set to remove them.
        RemoveHiddenNamesOnSignals();
        std::vector<const char*> argv{"vantiro-run"};
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), std::cout, std::cerr,
                                      {STDOUT_FILENO, STDERR_FILENO, AnonymousFile::Creation::HiddenName});
        // _exit does not flush streams, so the log is flushed by hand. It is used because a normal
        // exit would run the exit handlers copied from the test process.
        std::cout.flush();
        ::_exit(status);
    }
    ::close(log[1]);
    std::string said;
    char buffer[4096];
    // The text is gathered across reads because the marker may be split between two of them. The
    // parent has closed its own write end, so a child that stops early shows up as end of file and
    // ends the loop.
    while (said.find("#2 : ") == std::string::npos) {
        const ssize_t got = ::read(log[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    hiddenNames = false;
    // The folder is examined before the signal is sent, since the hidden names are meant to be
    // gone afterwards.
    for (const auto& [name, entry] : testing::SnapshotOf(folder)) hiddenNames = hiddenNames || name.starts_with(".vantiro-");
    // The child closed its copy of the read end, so closing this one leaves the pipe without a
    // reader and the next log write raises SIGPIPE.
    if (signal == SIGPIPE) {
        ::close(log[0]);
    } else {
        ::kill(child, signal);
        // Reading on until end of file keeps a reader on the pipe while the child ends; closing it
        // at once could let SIGPIPE arrive in place of the signal under test.
        while (::read(log[0], buffer, sizeof buffer) > 0) {
        }
        ::close(log[0]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that exits by itself gives 0 whatever its exit status, so a run that merely failed
    // is not taken for one ended by the signal.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The signal goes to the runner's process alone, yet the movie that ffmpeg is writing must vanish
// as well. The loop checks this with the runner's usual way of creating files, and the second half
// repeats it with hidden names forced.
TEST(RunProcess, ASignalDuringAMovieLeavesNoFile) {
    VANTIRO_REQUIRE_FFMPEG();
    for (const int signal : {SIGTERM, SIGKILL}) {
        testing::ScratchFolder scratch;
        std::vector<std::string> args = BusyRun(100000);
        args.insert(args.end(), {"--movie-scale", "1", "--movie", (scratch / "run.mp4").string()});
        ProcessOptions options;
        options.Watch = "#2 : ";
        options.WhenSeen = [signal](int pid) { ::kill(pid, signal); };
        EXPECT_EQ(RunProcess(VANTIRO_RUN_PROGRAM, args, options).Signal, signal);
        EXPECT_TRUE(fs::is_empty(scratch.Path())) << "after signal " << signal;
    }
    // Where the movie has a hidden name while ffmpeg writes it, the name goes with the run.
    testing::ScratchFolder scratch;
    std::vector<std::string> args = BusyRun(100000);
    args.insert(args.end(), {"--movie-scale", "1", "--movie", (scratch / "run.webm").string()});
    bool hiddenNames = false;
    EXPECT_EQ(EndedWithHiddenNames(args, SIGTERM, scratch.Path(), hiddenNames), SIGTERM);
    // Without this check the empty folder below would prove nothing, as it would also be empty if
    // no hidden name had been made.
    EXPECT_TRUE(hiddenNames);
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

class SignalWithHiddenNames : public ::testing::TestWithParam<int> {};

TEST_P(SignalWithHiddenNames, RemovesThemAndEndsAsTheSignalDoes) {
    testing::ScratchFolder scratch;
    const fs::path grid = scratch / "grid.txt";
    {
        // The temporary stream is closed at the end of the statement, so the old grid is on disk
        // before the snapshot is taken.
        std::ofstream(grid) << "old grid\n";
    }
    const auto before = testing::SnapshotOf(scratch.Path());
    std::vector<std::string> args = BusyRun(100000);
    args.insert(args.end(), {"--grid-out", grid.string(), "--metrics", (scratch / "m.csv").string()});
    bool hiddenNames = false;
    EXPECT_EQ(EndedWithHiddenNames(args, GetParam(), scratch.Path(), hiddenNames), GetParam());
    EXPECT_TRUE(hiddenNames) << "the outputs were not written under hidden names";
    // Comparing whole snapshots covers two promises at once: the old grid is still in place, and
    // neither a hidden name nor a new metrics file has been added.
    EXPECT_EQ(testing::SnapshotOf(scratch.Path()), before);
}

// SIGKILL has no place here, because removing hidden names takes a handler and that signal cannot
// be handled. sigabbrev_np turns SIGINT into INT for the test's name.
INSTANTIATE_TEST_SUITE_P(Signals, SignalWithHiddenNames, ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// head leaves after one line, so a later log write finds no reader. The pipeline's own status
// would be that of head, hence PIPESTATUS[0], which bash sets to 128 + 13 = 141 for a program
// ended by SIGPIPE. It is echoed to standard error to keep it apart from the log line.
TEST(RunProcess, AClosedPipeEndsItBySigpipeAndLeavesNoFile) {
    testing::ScratchFolder scratch;
    const std::string command = std::string(VANTIRO_RUN_PROGRAM) +
                                " --seed 5 --shape 'd^2' --decay nb --search 3 --rounds 100000 --grid-out " +
                                (scratch / "grid.txt").string() + " | head -1; echo \"${PIPESTATUS[0]}\" >&2";
    const CommandResult result = RunProcess("/bin/bash", {"-c", command});
    EXPECT_EQ(result.Out, "#1 : 1266  \n");
    EXPECT_EQ(result.Err, std::to_string(128 + SIGPIPE) + "\n");
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

TEST(RunProcess, AWorldBeyondTheMemoryAllowedIsAFailureWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#endif
    testing::ScratchFolder scratch;
    // ulimit counts in units of 1024 bytes, so 80000 allows 81920000 bytes of address space, or
    // about 19 for each of the 4194304 cells. With exec the runner takes the shell's place,
    // keeping the limit and giving its own exit status.
    const std::string command = "ulimit -v 80000; exec " + std::string(VANTIRO_RUN_PROGRAM) +
                                " --size 2048 --density 0.9 --search 1 --rounds 1 --seed 1 --grid-out " +
                                (scratch / "grid.txt").string();
    const CommandResult result = RunProcess("/bin/bash", {"-c", command});
    EXPECT_EQ(result.Status, 1);
    // The whole of standard error is compared, which works because --seed is given and no seed
    // line is printed.
    EXPECT_EQ(result.Err, "vantiro-run: not enough memory for a world of 2048 x 2048 cells; no file written\n");
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

// The peak of a 100-round run stands for the fixed cost, and 4900 further rounds may add at most
// 1024 KB. That is about 214 bytes a round, so keeping even a modest record of each round would
// fail. The second pass repeats this with a metrics file being written.
TEST(RunProcess, MemoryStaysFlatHoweverLongTheRun) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer keeps freed memory aside, so the runner's memory grows under it";
#endif
    testing::ScratchFolder scratch;
    for (const bool metrics : {false, true}) {
        long peak[2] = {};
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> args = BusyRun(i == 0 ? 100 : 5000);
            if (metrics) args.insert(args.end(), {"--metrics", (scratch / "m.csv").string()});
            const CommandResult result = RunProcess(VANTIRO_RUN_PROGRAM, args);
            ASSERT_EQ(result.Status, 0) << result.Err;
            if (i == 1) {
                // A long run that stopped early would have a low peak and pass without testing
                // anything, so its last round must be in the log.
                ASSERT_NE(result.Out.find("#5000 : "), std::string::npos) << "the run ended early";
            }
            peak[i] = result.PeakKilobytes;
        }
        EXPECT_LE(peak[1] - peak[0], 1024) << (metrics ? "with" : "without") << " --metrics: " << peak[0] << " KB against "
                                           << peak[1] << " KB";
    }
}

}  // namespace
}  // namespace vantiro

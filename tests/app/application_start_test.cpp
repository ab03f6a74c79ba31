// The window program as a user starts it where no display can be opened, and its start-up path
// in this process where one can.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/application_start.h"
#include "tests/support/command_line.h"

namespace vantiro {
namespace {

const std::string program = VANTIRO_PROGRAM;

// An X server keeps a lock file and a socket under /tmp. The first display from 99 on with
// neither has no server behind it, even while xvfb-run -a (which starts at 99) runs elsewhere.
std::string DisplayWithoutServer() {
    for (int n = 99;; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X" + number + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + number)) {
            return ":" + number;
        }
    }
}

struct NoDisplay {
    std::string name;
    /// Set for the program after DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed.
    std::map<std::string, std::string> environment;
};

void PrintTo(const NoDisplay& setting, std::ostream* os) {
    *os << setting.name << ':';
    for (const auto& [name, value] : setting.environment) *os << ' ' << name << "='" << value << '\'';
}

std::vector<NoDisplay> NoDisplays() {
    return {
        {"UnreachableXDisplay", {{"DISPLAY", DisplayWithoutServer()}}},
        {"EmptyDisplay", {{"DISPLAY", ""}}},
        {"MalformedDisplay", {{"DISPLAY", "no such display!"}}},
        {"MissingWaylandSocket", {{"WAYLAND_DISPLAY", "vantiro-no-such-socket"}}},
        {"UnknownPlatform", {{"QT_QPA_PLATFORM", "bogus"}}},
        {"NothingSet", {}},
    };
}

class WithoutADisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutADisplay, TheProgramSaysHowToGetOneAndExitsWithStatusOne) {
    testing::ProcessOptions options;
    options.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    options.Environment = GetParam().environment;
    const testing::CommandResult r = testing::RunProcess(program, {}, options);
    EXPECT_EQ(r.Signal, 0) << r.Err;
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    // The way out comes first; what Qt said follows it only as the reason.
    const std::string message = "vantiro: no display could be opened; on a machine without a screen "
                                "run it on a virtual one: xvfb-run -a " + program + "\n";
    EXPECT_EQ(r.Err.substr(0, message.size()), message) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(ApplicationStart, WithoutADisplay, ::testing::ValuesIn(NoDisplays()),
                         [](const ::testing::TestParamInfo<NoDisplay>& setting) { return setting.param.name; });

std::vector<std::string> heard;

void Hear(QtMsgType, const QMessageLogContext&, const QString& text) {
    heard.push_back(text.toStdString());
}

TEST(ApplicationStart, OnceADisplayIsOpenWhatQtSaidMeanwhileIsPassedOn) {
    // Qt warns that "bogus" does not exist, then opens the next platform of the list.
    qputenv("QT_QPA_PLATFORM", "bogus;offscreen");
    const QtMessageHandler before = qInstallMessageHandler(Hear);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    {
        const auto application = StartApplication(argc, argv);
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
        const auto bogus = std::find_if(heard.begin(), heard.end(), [](const std::string& text) {
            return text.find("\"bogus\"") != std::string::npos;
        });
        EXPECT_NE(bogus, heard.end());
        qWarning("said after the start");
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), "said after the start");
    }
    qInstallMessageHandler(before);
}

}  // namespace
}  // namespace vantiro

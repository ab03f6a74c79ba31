// Run > World...: the dialog that takes the world of every later run, what it refuses, and the
// window's runs of worlds other than the default one, which must be vantiro-run's exactly.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "tests/support/command_line.h"
#include "ui/form.h"
#include "ui/group_colour.h"
#include "ui/impact_inspector.h"
#include "ui/main_window.h"
#include "ui/map_view.h"
#include "ui/paint_box.h"
#include "tests/support/pipe_watchdog.h"
#include "ui/radio_group.h"
#include "model/random_source.h"
#include "cli/run_command.h"
#include "model/run_setup.h"
#include "model/setting_table.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/ui/window_fixture.h"
#include "ui/world_dialog.h"

namespace vantiro {
namespace {

using testing::GridText;
using testing::MemoLines;
using testing::WindowTest;

/// Field texts by the field's name; "{dir}" in a text stands for the test's scratch folder.
using FieldTexts = std::vector<std::pair<std::string, std::string>>;

// Exercises the world dialog alone and then through the main window's menu. The first tests fill
// fields by setting name, call accept() without showing the dialog, and read its message, result
// and settings. In the window tests AskDialog is replaced by a function that fills in the dialog
// and answers for the user, so no modal loop waits for input. Runs started there are compared with
// RunCommand's output, grid and measures for the same options. Files live in a scratch folder,
// whose path takes the place of "{dir}" in field texts, options and expected messages.
QLineEdit* FieldNamed(WorldDialog& dialog, const std::string& name) {
    const auto key = SettingNamed(name);
    if (QLineEdit* field = key ? dialog.FieldOf(*key) : nullptr) return field;
    // ADD_FAILURE records the failure but does not leave the function, so a real field is still
    // returned and callers need no null check.
    ADD_FAILURE() << "no field " << name;
    return dialog.RowsField;
}

/// The world's whole caption, which the status bar's compact one has as its tooltip's first line.
std::string WholeWorldCaption(const MainWindow& window) {
    return window.Bar().WorldStatus->toolTip().section(QLatin1Char('\n'), 0, 0).toStdString();
}

// Replaces every "{dir}", searching from the start again after each one. The folder's own path
// must not contain "{dir}", or the loop would not end.
std::string InFolder(std::string text, const testing::ScratchFolder& folder) {
    const std::string dir = folder.Path().string();
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// Fields not listed keep what the dialog opened with. The texts are set in the order given.
void Fill(WorldDialog& dialog, const FieldTexts& texts, const testing::ScratchFolder& folder) {
    for (const auto& [name, text] : texts) FieldNamed(dialog, name)->setText(QString::fromStdString(InFolder(text, folder)));
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// anything reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

/// A start map of rows x cols cells in the --grid-out format, line i for row i; groups 1 to 4 and
/// empty cells, where (7 row + 3 col) mod 5 says which.
std::string MapText(int32_t rows, int32_t cols) {
    std::string text;
    for (int32_t row = 1; row <= rows; ++row) {
        // Rows and columns count from 1. Cell (1, 1) gives 10 mod 5 = 0, empty, and (1, 2) gives
        // 13 mod 5 = 3. A cell is empty just where row and column leave the same remainder by 5,
        // about a fifth of the map.
        for (int32_t col = 1; col <= cols; ++col) text += static_cast<char>('0' + (7 * row + 3 * col) % 5);
        text += '\n';
    }
    return text;
}

/// The start maps the cases name, and a named pipe that no one writes.
void WriteMaps(const testing::ScratchFolder& folder) {
    WriteFile(folder / "start.txt", MapText(31, 23));
    WriteFile(folder / "small.txt", MapText(5, 7));
    // Four cells, then three: the line lengths that the refusal message quotes.
    WriteFile(folder / "ragged.txt", "1020\n120\n");
    // Opening a pipe for reading normally waits for a writer, which is what the dialog must avoid.
    // A failed ASSERT leaves this function alone; the calling test goes on.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
}

struct Refusal {
    const char* name;
    FieldTexts texts;
    // The search in force on the form when the dialog opens. The dialog has no field for it, yet
    // the world must be large enough for it.
    SearchArea search;
    const char* named;  // the field the message is about, selected for correction
    std::string message;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class WorldDialogRefusalTest : public ::testing::TestWithParam<Refusal> {
protected:
    // googletest builds a new fixture object for each case, so every case gets its own folder.
    testing::ScratchFolder folder;
};

TEST_P(WorldDialogRefusalTest, SaysWhichFieldWhatValueAndWhatIsAllowed) {
    const Refusal& c = GetParam();
    WriteMaps(folder);
    RunSettings next;
    next.Search = c.search;
    WorldDialog dialog(next, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Vantiro 2021: World");
    Fill(dialog, c.texts, folder);
    {
        // The inner block ends the watchdog right after OK, so it covers accept() and nothing
        // else.
        const testing::PipeWatchdog watchdog(folder / "pipe");
        dialog.accept();
        EXPECT_FALSE(watchdog.Fired()) << "OK waited for the pipe's writer";
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The dialog is never shown, so isVisible() would be false for any child; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(dialog.Message->isHidden());
    EXPECT_EQ(dialog.Message->text().toStdString(), InFolder(c.message, folder));
    QLineEdit* named = FieldNamed(dialog, c.named);
    // With the whole text selected, the user's next typing replaces it. The check after this one
    // rules out an empty field, where an empty selection would match as well.
    EXPECT_EQ(named->selectedText(), named->text());
    EXPECT_FALSE(named->text().isEmpty());
}

// The shared middle of the messages about the radius; each case adds the radius itself and the
// closing words.
const std::string Wraps = " (at least 2 x radius + 1, so that a field of radius ";

// Fields not given keep the default 55 x 55 cells, radius 15. That radius needs sides of 2 x 15 +
// 1 = 31, so 20 columns fail; radius 30 needs 61, so the 55 rows fail and the message names them,
// not the radius. The agents' limit is 55 x 55 - 1 = 3024, and 8799 for 110 x 80. A density of
// 0.0001 gives 0.3 agents, rounded to 0. Fifteen rows allow a search of (15 - 1) / 2 = 7 rings.
// The small map's 5 rows are enough for radius 2 but allow just 2 rings, not 3.
INSTANTIATE_TEST_SUITE_P(
    Values, WorldDialogRefusalTest,
    ::testing::Values(
        Refusal{"RowsTooMany", {{"rows", "5000"}}, {9}, "rows",
                "Rows: '5000' is not a whole number from 3 to 2048 in decimal digits."},
        Refusal{"ColsNotANumber", {{"cols", "x1"}}, {9}, "cols",
                "Columns: 'x1' is not a whole number from 3 to 2048 in decimal digits."},
        Refusal{"ColsUnderTheRadius", {{"cols", "20"}}, {9}, "cols",
                "Columns: 20 is outside 31 to 2048" + Wraps + "15 never wraps onto itself)."},
        Refusal{"RadiusTooLargeForTheSize", {{"radius", "30"}}, {9}, "rows",
                "Rows: 55 is outside 61 to 2048" + Wraps + "30 never wraps onto itself)."},
        Refusal{"RadiusZero", {{"radius", "0"}}, {9}, "radius",
                "Field radius: '0' is not a whole number from 1 to 30 in decimal digits."},
        Refusal{"AgentsFillTheGrid", {{"agents", "3025"}}, {9}, "agents",
                "Agents: 3025 is outside 1 to 3024 (the grid's cells less one, which must stay empty)."},
        // The world's range, never the reader's (1 to 4194303), for whatever is no count of it.
        Refusal{"AgentsNone", {{"agents", "0"}}, {9}, "agents",
                "Agents: 0 is outside 1 to 3024 (the grid's cells less one, which must stay empty)."},
        Refusal{"AgentsBeyondAnyWorld", {{"rows", "110"}, {"cols", "80"}, {"agents", "5000000"}}, {9}, "agents",
                "Agents: 5000000 is outside 1 to 8799 (the grid's cells less one, which must stay empty)."},
        Refusal{"AgentsNoNumber", {{"rows", "110"}, {"cols", "80"}, {"agents", "1.5"}}, {9}, "agents",
                "Agents: '1.5' is not a whole number from 1 to 8799 in decimal digits."},
        Refusal{"AgentsAndDensity", {{"agents", "1000"}, {"density", "0.5"}}, {9}, "density",
                "Density: agents and density both give the agents; give one of them."},
        Refusal{"DensityAboveOne", {{"density", "1.5"}}, {9}, "density",
                "Density: '1.5' is not a decimal between 0 and 1 such as 0.8."},
        Refusal{"DensityOfNoAgent", {{"density", "0.0001"}}, {9}, "density",
                "Density: 0.0001 gives 0 agents on 3025 cells; a run needs 1 to 3024."},
        Refusal{"SharesShort", {{"shares", "60/30"}}, {9}, "shares", "Shares: '60/30' sums to 90, not 100."},
        Refusal{"SharesOfOneGroup", {{"shares", "100"}}, {9}, "shares",
                "Shares: '100' gives 1 share; give one per group, 2 to 4 of them, with slashes (60/40)."},
        Refusal{"ShareOfNone", {{"shares", "60/0/40"}}, {9}, "shares",
                "Shares: '0' in '60/0/40' is not a whole percentage from 1 to 100."},
        Refusal{"SearchWiderThanTheWorld", {{"rows", "15"}, {"cols", "40"}, {"radius", "3"}}, {9}, "rows",
                "SearchDist: 9 rings is outside 1 to 7 (at most (the smaller side - 1) / 2 and 30); choose a smaller "
                "SearchDist on the form first, or a larger world."},
        Refusal{"StartMapMissing", {{"start", "{dir}/missing.txt"}}, {9}, "start",
                "Start map: cannot read '{dir}/missing.txt': No such file or directory."},
        Refusal{"StartMapANamedPipe", {{"start", "{dir}/pipe"}}, {9}, "start",
                "Start map: '{dir}/pipe' is a named pipe, not a file; save the map to a file and name that."},
        Refusal{"StartMapADevice", {{"start", "/dev/null"}}, {9}, "start",
                "Start map: '/dev/null' is a device, not a file; save the map to a file and name that."},
        Refusal{"StartMapRagged", {{"start", "{dir}/ragged.txt"}}, {9}, "start",
                "Start map: '{dir}/ragged.txt': line 2 has 3 cells and line 1 has 4; every line needs the same "
                "number."},
        Refusal{"StartMapUnderTheRadius", {{"start", "{dir}/small.txt"}}, {3}, "start",
                "Start map: the map's 5 rows are outside 31 to 2048" + Wraps + "15 never wraps onto itself)."},
        Refusal{"StartMapNarrowerThanTheSearch", {{"start", "{dir}/small.txt"}, {"radius", "2"}}, {3}, "start",
                "SearchDist: 3 rings is outside 1 to 2 (at most (the smaller side - 1) / 2 and 30); choose a smaller "
                "SearchDist on the form first, or a larger world."}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

/// A world typed in the user's locale: the agents it gives, or what is said.
struct LocaleCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
    FieldTexts texts;
    int32_t agents;  // 0 when refused
    std::string message;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class WorldDialogLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// One dialog per case, given its locale before the texts. A number may use the locale's decimal
// sign and digits, but a grouping sign makes it invalid, so "1.000" typed in German becomes
// neither 1 nor 1000.
TEST_P(WorldDialogLocaleTest, NumbersReadInTheUsersLocaleAndInTheCFormButNeverGrouped) {
    const LocaleCase& c = GetParam();
    testing::ScratchFolder folder;
    WorldDialog dialog(RunSettings{}, nullptr);
    // As the user's locale reaches it; its data are Qt's own, whatever the machine has installed.
    dialog.setLocale(QLocale(c.language, c.territory));
    Fill(dialog, c.texts, folder);
    dialog.accept();
    // Compares both ways at once: a world that should be refused must not be taken, and one that
    // should be taken must not be refused.
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.agents != 0) << dialog.Message->text().toStdString();
    if (c.agents != 0) {
        EXPECT_EQ(AgentsOf(dialog.Settings()), c.agents);
    } else {
        EXPECT_EQ(dialog.Message->text().toStdString(), c.message);
    }
}

// Refused texts are quoted as they were typed, comma or Arabic digits included, while the allowed
// range in the message keeps plain digits.
INSTANTIATE_TEST_SUITE_P(
    Locales, WorldDialogLocaleTest,
    ::testing::Values(
        // 3,025 cells: half of them, rounded half up.
        LocaleCase{"GermanDecimalComma", QLocale::German, QLocale::Germany, {{"density", "0,5"}}, 1513, ""},
        LocaleCase{"GermanCForm", QLocale::German, QLocale::Germany, {{"density", "0.5"}}, 1513, ""},
        LocaleCase{"GermanAboveOne", QLocale::German, QLocale::Germany, {{"density", "1,5"}}, 0,
                   "Density: '1,5' is not a decimal between 0 and 1 such as 0.8."},
        LocaleCase{"GermanGroupedAgents", QLocale::German, QLocale::Germany, {{"agents", "1.000"}}, 0,
                   "Agents: '1.000' is not a whole number from 1 to 3024 in decimal digits."},
        LocaleCase{"GermanGroupedRows", QLocale::German, QLocale::Germany, {{"rows", "1.000"}}, 0,
                   "Rows: '1.000' is not a whole number from 3 to 2048 in decimal digits."},
        LocaleCase{"EnglishGroupedAgents", QLocale::English, QLocale::UnitedStates, {{"agents", "1,000"}}, 0,
                   "Agents: '1,000' is not a whole number from 1 to 3024 in decimal digits."},
        LocaleCase{"EnglishComma", QLocale::English, QLocale::UnitedStates, {{"density", "0,5"}}, 0,
                   "Density: '0,5' is not a decimal between 0 and 1 such as 0.8."},
        // Arabic digits and decimal point: 40 x 60 cells, half of them.
        LocaleCase{"ArabicDigits", QLocale::Arabic, QLocale::Egypt,
                   {{"rows", "\u0664\u0660"}, {"cols", "\u0666\u0660"}, {"density", "\u0660\u066B\u0665"}}, 1200, ""},
        LocaleCase{"ArabicGroupedAgents", QLocale::Arabic, QLocale::Egypt, {{"agents", "\u0661\u066C\u0660\u0660\u0660"}}, 0,
                   "Agents: '\u0661\u066C\u0660\u0660\u0660' is not a whole number from 1 to 3024 in decimal digits."}),
    [](const ::testing::TestParamInfo<LocaleCase>& param) { return std::string(param.param.name); });

// Every setting of the world but the size (its rows and columns) has its field, captioned as the
// table captions the setting, which messages then name.
TEST(WorldDialog, EveryWorldSettingHasAFieldCaptionedByTheTable) {
    WorldDialog dialog(RunSettings{}, nullptr);
    std::vector<QLineEdit*> seen;
    for (const SettingDescription& setting : SettingTable()) {
        QLineEdit* field = dialog.FieldOf(setting.Key);
        // FieldOf must return null for settings outside the world, and for the size, which has two
        // fields and so no single one to return.
        if (!setting.World || setting.Key == SettingKey::Size) {
            EXPECT_EQ(field, nullptr) << setting.Name;
            continue;
        }
        ASSERT_NE(field, nullptr) << setting.Name;
        // Two settings sharing one field would each pass the null check, so the fields seen so far
        // are kept and searched.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), field), 0) << setting.Name << " shares its field";
        seen.push_back(field);
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        // The label is found through its buddy, the widget that its shortcut moves the focus to,
        // so this also checks that link.
        const auto label = std::find_if(labels.begin(), labels.end(), [field](QLabel* l) { return l->buddy() == field; });
        ASSERT_NE(label, labels.end()) << setting.Name;
        // The length is passed along with the pointer, so the caption's text need not end in a
        // null character.
        const QString caption = QString::fromUtf8(setting.Caption.data(), static_cast<qsizetype>(setting.Caption.size()));
        // The "&" marks a shortcut letter and is no part of the caption. Only the end is compared,
        // which leaves room for words in front of the caption.
        EXPECT_TRUE((*label)->text().remove(QLatin1Char('&')).endsWith(caption.toLower() + QLatin1Char(':'), Qt::CaseInsensitive))
            << setting.Name << ": " << (*label)->text().toStdString();
    }
}

TEST(WorldDialog, DefaultsAndAStartMapDecideWhichFieldsCount) {
    testing::ScratchFolder folder;
    WriteMaps(folder);
    RunSettings next;
    next.World.Rows = 40;
    next.World.Agents = 900;
    // Three shares for three groups, at the indices 1 to 3; the dialog must write them as
    // 50/30/20.
    next.World.Shares = {0, 50, 30, 20, 0};
    next.GroupCount = 3;
    WorldDialog dialog(next, nullptr);
    // It opens on the world in force; empty fields show their defaults.
    EXPECT_EQ(dialog.RowsField->text(), "40");
    EXPECT_EQ(dialog.ColsField->text(), "55");
    EXPECT_EQ(dialog.AgentsField->text(), "900");
    EXPECT_EQ(dialog.SharesField->text(), "50/30/20");
    EXPECT_EQ(dialog.RadiusField->text(), "15");
    dialog.AgentsField->clear();
    EXPECT_EQ(dialog.AgentsField->placeholderText(), "1818");  // 40 x 55 x 100 / 121, rounded half up

    // A start map turns off the fields it fixes, whatever they hold.
    Fill(dialog, {{"start", "{dir}/start.txt"}, {"radius", "7"}, {"rows", "nonsense"}}, folder);
    // All five are settled by the map: its lines give the size, and its filled cells the agents
    // and the shares.
    for (QLineEdit* field : {dialog.RowsField, dialog.ColsField, dialog.AgentsField, dialog.DensityField, dialog.SharesField}) {
        EXPECT_FALSE(field->isEnabled());
    }
    // Accepted although Rows holds "nonsense": the text of a field that is turned off is not read.
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << dialog.Message->text().toStdString();
    const RunSettings& taken = dialog.Settings();
    ASSERT_TRUE(taken.World.Start);
    EXPECT_EQ(RowsOf(taken), 31);
    EXPECT_EQ(ColsOf(taken), 23);
    // 31 x 23 = 713 cells, of which 143 are empty by MapText's rule.
    EXPECT_EQ(AgentsOf(taken), 570);
    EXPECT_EQ(taken.GroupCount, 4);  // the map's groups
    EXPECT_EQ(taken.World.Radius, 7);

    // Defaults, then OK: the default world, with the options it was given.
    WorldDialog again(taken, nullptr);
    EXPECT_EQ(again.StartField->text().toStdString(), (folder / "start.txt").string());
    // A dialog opened on a start map shows the map's size in the fields it has turned off.
    EXPECT_EQ(again.RowsField->text(), "31");
    again.DefaultsButton->click();
    // Defaults also removes the start map, which gives the rows back to the user.
    EXPECT_TRUE(again.RowsField->isEnabled());
    again.accept();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(again.Settings().World == WorldSettings{});
    // The search came in with the first dialog's settings and passed through both dialogs
    // unchanged; Defaults resets the world and not the run's other options.
    EXPECT_EQ(again.Settings().Search, next.Search);
}

/// A world given in the dialog, run in the window, and the same run of vantiro-run.
struct WorldRun {
    const char* name;
    FieldTexts texts;
    int searchItem;   // 3, 6, 9, Global
    int groupsItem;   // chosen on the form before the world: 2, 3, 4
    int groupsShown;  // "N Groups" once the world is in force
    std::vector<std::string> runner;  // vantiro-run's options for the same run, after --seed 7 --rounds 50
    std::string commandWorld;         // what Copy command adds for the world
    std::string status;
};

void PrintTo(const WorldRun& c, std::ostream* os) { *os << c.name; }

// WindowTest is already a googletest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WorldRunTest : public WindowTest, public ::testing::WithParamInterface<WorldRun> {
protected:
    testing::ScratchFolder folder;
};

TEST_P(WorldRunTest, TheWindowRunsTheWorldAsVantiroRunDoes) {
    const WorldRun& c = GetParam();
    WriteMaps(folder);
    form().searchChoice->SetItemIndex(c.searchItem);
    // Chosen before the dialog opens, so that shares or a start map can be seen to overrule it.
    form().groupCountChoice->SetItemIndex(c.groupsItem);
    // Through the menu, as the user gives it.
    window.AskDialog = [this, &c](QDialog& shown) {
        auto& dialog = dynamic_cast<WorldDialog&>(shown);
        // A reference cast throws if the menu item opens any other kind of dialog, so the test
        // cannot go on with the wrong one.
        Fill(dialog, c.texts, folder);
        dialog.accept();
        EXPECT_EQ(dialog.Message->text().toStdString(), "");
        return dialog.result() == QDialog::Accepted;
    };
    window.Actions().Find(ActionName::World)->trigger();
    // The item index is the number of groups less 2. CustomShares starts at item 0, two groups,
    // and must show item 1 for its three shares.
    EXPECT_EQ(form().groupCountChoice->ItemIndex(), c.groupsShown);
    EXPECT_EQ(WholeWorldCaption(window), InFolder(c.status, folder));
    EXPECT_EQ(window.Bar().WorldStatus->isHidden(), c.status.empty());
    // A world of any size is drawn in the same map box, so the form must not grow or shrink.
    EXPECT_EQ(window.Form().size(), QSize(764, 698));

    window.Actions().Find(ActionName::Start)->trigger();
    PlayToTheEnd();
    std::vector<std::string> args{"--seed", "7", "--rounds", "50"};
    for (const std::string& arg : c.runner) args.push_back(InFolder(arg, folder));
    // These two files hold what the window's grid and its saved measures are compared with.
    args.insert(args.end(), {"--grid-out", (folder / "grid.txt").string(), "--metrics", (folder / "m.csv").string()});
    const auto entry = [](int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
        return RunCommand(argc, argv, out, err);
    };
    const testing::CommandResult runner = testing::RunInProcess(entry, "vantiro-run", args);
    ASSERT_EQ(runner.Status, 0) << runner.Err;
    // The whole text is compared, so a difference in a single line or in its wording fails.
    EXPECT_EQ(runner.Out, testing::MemoText(form()));
    // Two empty outputs would be equal as well; this makes sure that the run wrote something.
    EXPECT_GT(MemoLines(form()).size(), 5u);
    EXPECT_EQ(*testing::ReadWholeFile(folder / "grid.txt"), GridText(world()));
    ASSERT_TRUE(window.Save(RunSave::Measures, QString::fromStdString((folder / "measures.csv").string())));
    EXPECT_EQ(*testing::ReadWholeFile(folder / "measures.csv"), *testing::ReadWholeFile(folder / "m.csv"));

    // The command names the world only where it differs from the default one.
    window.Actions().Find(ActionName::CopyCommand)->trigger();
    const std::string command = QGuiApplication::clipboard()->text().toStdString();
    // They follow the run's options, of which --shape comes last.
    const std::size_t shape = command.find(" --shape ");
    ASSERT_NE(shape, std::string::npos) << command;
    // The 9 skips " --shape " with both its spaces, so the search starts at the shape's value and
    // finds the space after it. If there is none, the shape ends the command and no world was
    // added. The expected texts start with that space.
    const std::size_t afterShape = command.find(' ', shape + 9);
    EXPECT_EQ(afterShape == std::string::npos ? std::string() : command.substr(afterShape), InFolder(c.commandWorld, folder));
}

// SmallRadiusDensityGlobal has 25 x 19 = 475 cells, and half of them is 237.5, rounded to 238. The
// runner is given the density, while the copied command states the resulting agents, and both must
// mean the same run. StartMap chooses two groups on the form and ends with the map's four.
// DefaultsWrittenOut types the default values in full, which must leave the status and the command
// as if nothing had been typed.
INSTANTIATE_TEST_SUITE_P(
    Worlds, WorldRunTest,
    ::testing::Values(
        WorldRun{"NonSquare", {{"rows", "40"}, {"cols", "70"}}, 2, 1, 1,
                 {"--groups", "3", "--search", "9", "--size", "40x70"}, " --size 40x70", "World: 40 x 70"},
        WorldRun{"SmallRadiusDensityGlobal", {{"rows", "25"}, {"cols", "19"}, {"density", "0.5"}, {"radius", "2"}}, 3, 0, 0,
                 {"--search", "global", "--size", "25x19", "--density", "0.5", "--radius", "2"},
                 " --size 25x19 --agents 238 --radius 2", "World: 25 x 19, 238 agents, radius 2"},
        WorldRun{"CustomShares", {{"agents", "1500"}, {"shares", "60/25/15"}}, 1, 0, 1,
                 {"--search", "6", "--agents", "1500", "--shares", "60/25/15"}, " --agents 1500 --shares 60/25/15",
                 "World: 1500 agents, shares 60/25/15"},
        WorldRun{"StartMap", {{"start", "{dir}/start.txt"}, {"radius", "7"}}, 2, 0, 2,
                 {"--search", "9", "--start", "{dir}/start.txt", "--radius", "7"}, " --start {dir}/start.txt --radius 7",
                 "World: start map start.txt (31 x 23, 570 agents), radius 7"},
        WorldRun{"DefaultsWrittenOut", {{"rows", "55"}, {"cols", "55"}, {"agents", "2500"}, {"radius", "15"}}, 0, 2, 2,
                 {"--groups", "4", "--search", "3"}, "", ""}),
    [](const ::testing::TestParamInfo<WorldRun>& param) { return std::string(param.param.name); });

class WindowWorldTest : public WindowTest {
protected:
    /// Gives the dialog `texts` through Run > World..., and OK, or Cancel.
    void GiveWorld(const FieldTexts& texts, bool ok = true) {
        // The function stays in window.AskDialog after this method returns, so the texts are
        // captured by copy; a reference could outlive the caller's temporary list.
        window.AskDialog = [this, texts, ok](QDialog& shown) {
            auto& dialog = dynamic_cast<WorldDialog&>(shown);
            Fill(dialog, texts, folder);
            // Cancel comes after the fields are filled, so it shows that typed but unaccepted
            // texts have no effect.
            if (!ok) return false;
            dialog.accept();
            EXPECT_EQ(dialog.Message->text().toStdString(), "");
            return dialog.result() == QDialog::Accepted;
        };
        window.Actions().Find(ActionName::World)->trigger();
    }
    /// Which items of `group` can be chosen: "1" or "0" each.
    static std::string Enabled(const RadioGroup* group) {
        std::string shown;
        // One character per item, in item order: "010" means that of 2, 3 and 4 groups just 3 can
        // be chosen.
        for (int i = 0; i < group->ItemCount(); ++i) shown += group->Item(i)->isEnabled() ? '1' : '0';
        return shown;
    }

    testing::ScratchFolder folder;
};

TEST_F(WindowWorldTest, ANewWorldIsShownAtOnceAndDecidesTheOptionsItFixes) {
    GiveWorld({{"rows", "11"}, {"cols", "40"}, {"radius", "3"}, {"shares", "50/30/20"}});
    // Its start configuration, from the seed, as a run of that seed begins.
    ASSERT_EQ(world().Rows(), 11);
    ASSERT_EQ(world().Cols(), 40);
    RunSettings next = form().CurrentSettings();
    // The form's settings do not stand for the world by themselves here; the window's world is put
    // in before the expected start is built.
    next.World = window.World();
    EXPECT_EQ(next.GroupCount, 3);
    MersenneSource random(7);
    WorldState start;
    // Builds the expected start independently of the window, from the same settings and seed 7.
    // Both must draw their random numbers in the same order for the grids to agree.
    DefaultValues(next, start, random);
    EXPECT_EQ(GridText(world()), GridText(start));
    // 11 pixels a cell, outlined: rows along x; the rest of the box grey, unlike an empty cell.
    const QImage& map = form().mapBox->image();
    for (int32_t row = 1; row <= 11; ++row) {
        for (int32_t col = 1; col <= 40; col += 3) {
            // Samples the middle of a cell, clear of its outline: row 1 covers x = 0 to 10 and is
            // read at 11 - 6 = 5. Every third column is enough to catch swapped axes or a shift.
            ASSERT_EQ(map.pixel(11 * row - 6, 11 * col - 6), GroupColour(start.CellGrid[row][col].Group).rgb()) << row << "," << col;
        }
    }
    // Eleven rows of 11 pixels end at x = 120, so x = 121 is the first pixel beyond the world. The
    // next check takes the corner of the 440 x 440 box.
    EXPECT_EQ(map.pixel(11 * 11, 5), OutsideTheWorld);
    EXPECT_EQ(map.pixel(439, 439), OutsideTheWorld);
    // Its picture holds the world alone.
    chosenFile = QString::fromStdString((folder / "map.png").string());
    window.Actions().Find(ActionName::SaveMapPicture)->trigger();
    // The loaded file is converted first, because images of different pixel formats do not compare
    // equal. The copy is 121 x 440, the cells without the grey.
    EXPECT_EQ(QImage(chosenFile).convertToFormat(QImage::Format_RGB32), map.copy(0, 0, 11 * 11, 11 * 40));
    // The mask drops the alpha byte, so just the colour is compared.
    EXPECT_EQ(form().evolutionChart->image().pixel(14, 300) & 0xFFFFFF, 0xFFFFFFu);  // an empty chart

    // The shares fix three groups; 6 and 9 rings do not fit 11 rows.
    EXPECT_EQ(form().groupCountChoice->ItemIndex(), 1);
    EXPECT_EQ(Enabled(form().groupCountChoice), "010");
    EXPECT_EQ(form().groupCountChoice->toolTip(), "The world's shares 50/30/20 fix 3 groups: Run > World... changes them");
    // The limit is (11 - 1) / 2 = 5 rings: 3 fits, 6 and 9 do not, and the global search stays
    // open.
    EXPECT_EQ(Enabled(form().searchChoice), "1001");
    EXPECT_EQ(form().searchChoice->toolTip(),
              "A search wider than (the smaller side - 1) / 2 does not fit the world's 11 x 40 cells");
    EXPECT_EQ(WholeWorldCaption(window), "World: 11 x 40, shares 50/30/20, radius 3");
    EXPECT_EQ(window.Bar().WorldStatus->text(), "11 x 40, 50/30/20, r 3");
    // Even chosen behind the form's back, the groups stay the world's.
    form().groupCountChoice->SetItemIndex(0);
    window.Actions().Find(ActionName::Start)->trigger();
    // The form now says two groups, but the run takes its number from the world's shares.
    EXPECT_EQ(player().Run()->Settings().GroupCount, 3);

    // Not while a run is going: the map shows the run's world.
    EXPECT_FALSE(window.Actions().Find(ActionName::World)->isEnabled());
    window.Actions().Find(ActionName::Stop)->trigger();
    EXPECT_TRUE(window.Actions().Find(ActionName::World)->isEnabled());

    // Cancel changes nothing.
    const std::string grid = GridText(world());
    GiveWorld({{"rows", "30"}}, false);
    // The grid is compared as well as the caption, since a cancelled dialog must not draw a new
    // start either.
    EXPECT_EQ(GridText(world()), grid);
    EXPECT_EQ(WholeWorldCaption(window), "World: 11 x 40, shares 50/30/20, radius 3");

    // The default world again: every item back, nothing said.
    window.AskDialog = [](QDialog& shown) {
        auto& dialog = dynamic_cast<WorldDialog&>(shown);
        dialog.DefaultsButton->click();
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
    window.Actions().Find(ActionName::World)->trigger();
    // Comparing the whole WorldSettings also catches a field that the caption does not mention.
    EXPECT_TRUE(window.World() == WorldSettings{});
    EXPECT_EQ(world().Rows(), 55);
    EXPECT_EQ(Enabled(form().groupCountChoice), "111");
    EXPECT_EQ(Enabled(form().searchChoice), "1111");
    EXPECT_TRUE(form().groupCountChoice->toolTip().isEmpty());
    EXPECT_TRUE(form().searchChoice->toolTip().isEmpty());
    EXPECT_TRUE(window.Bar().WorldStatus->isHidden());
    EXPECT_TRUE(testing::ListsKey(window, "Run > World...", "Ctrl+W"));
}

TEST_F(WindowWorldTest, AStartMapFixesTheGroupsAndThePooledMapShowsTheMeanColour) {
    // Too many cells for one pixel each in a box of 440 x 440, so several cells have to share a
    // pixel.
    WriteFile(folder / "wide.txt", MapText(600, 500));
    GiveWorld({{"start", "{dir}/wide.txt"}, {"radius", "2"}});
    EXPECT_EQ(form().groupCountChoice->ItemIndex(), 2);
    EXPECT_EQ(Enabled(form().groupCountChoice), "001");
    EXPECT_EQ(form().groupCountChoice->toolTip(), "The start map fixes 4 groups: Run > World... changes it");
    EXPECT_EQ(WholeWorldCaption(window), "World: start map wide.txt (600 x 500, 240000 agents), radius 2");
    EXPECT_EQ(window.Bar().WorldStatus->text(), "wide.txt, r 2");
    // 600 rows in 440 pixels across, 500 columns in 366 down.
    const MapScale scale(600, 500);
    const QImage& map = form().mapBox->image();
    for (int x = 0; x < scale.Width(); x += 7) {
        for (int y = 0; y < scale.Height(); y += 5) {
            std::array<int, 3> sums{};
            int cells = 0;
            // RowsAt and ColsAt give the first and last cell behind a pixel, both included, hence
            // the <= in these loops.
            for (int32_t row = scale.RowsAt(x).first; row <= scale.RowsAt(x).second; ++row) {
                for (int32_t col = scale.ColsAt(y).first; col <= scale.ColsAt(y).second; ++col) {
                    const QColor colour = GroupColour(world().CellGrid[row][col].Group);
                    sums[0] += colour.red();
                    sums[1] += colour.green();
                    sums[2] += colour.blue();
                    ++cells;
                }
            }
            // Integer division that rounds halves up: a sum of 5 over 2 cells gives (10 + 2) / 4 =
            // 3. The picture must round the same way, as the pixels are compared exactly.
            const auto mean = [cells](int sum) { return (2 * sum + cells) / (2 * cells); };
            ASSERT_EQ(map.pixel(x, y), qRgb(mean(sums[0]), mean(sums[1]), mean(sums[2]))) << x << "," << y;
        }
    }
    // y = 400 lies below the 366 pixels that the columns take, so the box shows its background
    // there.
    EXPECT_EQ(map.pixel(100, 400), OutsideTheWorld);
    // Its picture holds the world alone: 440 x 366.
    chosenFile = QString::fromStdString((folder / "map.png").string());
    window.Actions().Find(ActionName::SaveMapPicture)->trigger();
    EXPECT_EQ(QImage(chosenFile).size(), QSize(440, 366));
}

TEST_F(WindowWorldTest, APinnedCellOfALargerWorldIsLetGo) {
    window.Actions().Find(ActionName::Inspector)->trigger();
    window.Inspector().Click({50, 40});
    ASSERT_EQ(window.Inspector().Pinned(), (CellPos{50, 40}));
    // The radius has to shrink along with the size: the default 15 needs 31 cells a side, more
    // than 21.
    GiveWorld({{"rows", "21"}, {"cols", "21"}, {"radius", "3"}});
    // Row 50 and column 40 are not in a 21 x 21 world, so a pin left on them would point outside
    // the grid.
    EXPECT_FALSE(window.Inspector().Pinned());
    // Cells count from 1, so (21, 21) is the last one of the new world and can still be pinned.
    window.Inspector().Click({21, 21});
    EXPECT_EQ(window.Inspector().Pinned(), (CellPos{21, 21}));
}

}  // namespace
}  // namespace vantiro

#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "map_view.h"
#include "run_display.h"
#include "run_settings.h"
#include "world_state.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantiro {

/// The form's client area, in pixels at 96 pixels per inch.
inline constexpr int FormClientWidth = 764;
inline constexpr int FormClientHeight = 698;

class PaintBox;
class RadioGroup;

/// The form: the 764 x 698 client area of the program's window with every control at its
/// place. It only shows: its option controls stand for a run's options, and the display
/// operations draw the world they are given; the window around it (MainWindow) and its run
/// player hold the world and play the runs.
class TForm1 : public QWidget, public RunDisplay {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    /// The settings the option controls stand for now, in the default world.
    RunSettings CurrentSettings() const;

    /// What "Start" does; the window around the form plays the run.
    std::function<void()> StartClicked;
    /// While a run is going: "Start" waits for its end, and the keyboard stays off "End".
    void SetRunGoing(bool going);

    void PaintB();
    /// The empty map and chart, before any world is shown.
    void FormCreate();
    /// "Start".
    void BitBtn1Click();
    /// "End": closes the window and so ends the program.
    void BitBtn2Click();
    /// Edit2 shows the turn last shown by ShowTurn. Setting an edit's text costs more than a
    /// turn of the model, so the player calls this once a frame, and a round's end does.
    void ShowTurnCounter();
    /// Heads the log of a run with the line that repeats it, `# ` and its `command`, so that the
    /// log box (and the log saved from it) says how to repeat every run in it.
    void LogRunCommand(const std::string& command);
    /// Puts `command` in the place of the last run's command line, when the run turned out to
    /// be another one (a stopped run is the run of its rounds played).
    void ReviseRunCommand(const std::string& command);
    /// Looking back at a moment of a run: "Start" reads "Resume" and plays the run on from
    /// there, whether the run had ended or waits paused; or back to "Start".
    void ShowResume(bool resume);
    /// Shows the log's first `lines` lines alone (a run's lines up to the moment shown), or
    /// with none the whole log again.
    void ShowLogLines(std::optional<int> lines);
    /// Keeps the lines that ShowLogLines shows and drops the rest: a run resumed from the
    /// moment shown writes its later lines anew.
    void KeepLogLinesShown() { fullLog_.reset(); }
    /// Lines in the log box, the whole log's even while fewer are shown.
    int LogLines() const;

    // RunDisplay
    void StrategyMap() override;
    void DrawMap(const WorldState& world) override;
    void ProcessFrame() override;
    void ShowRound(int32_t roundNo) override;
    void ShowTurn(int32_t turnNo) override;
    void RepaintCell(int32_t row, int32_t col, int32_t group) override;
    void DrawProcess(const WorldState& world, int32_t iRound) override;
    void LogRound(int32_t roundNo, int32_t movesThisRound) override;
    void FinalReport(const WorldState& world) override;

    // The controls, in the order of the form.
    PaintBox* MapBox;
    PaintBox* ProcessBox;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QFrame* Panel1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo1;
    RadioGroup* RadioGroup1;
    RadioGroup* RadioGroup2;
    RadioGroup* RadioGroup3;
    RadioGroup* RadioGroup4;
    RadioGroup* RadioGroup5;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* StaticText1;
    QLabel* StaticText2;
    RadioGroup* RadioGroup6;
    RadioGroup* RadioGroup7;
    QCheckBox* CheckBox1;
    RadioGroup* RadioGroup8;
    RadioGroup* RadioGroup9;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    int FormWidth() const;
    int FormHeight() const;

    /// The world last drawn, whose moves the map follows: a pixel that stands for several cells
    /// is worked out from the grid.
    const WorldState* shownWorld_ = nullptr;
    std::optional<MapScale> mapScale_;
    int32_t turnShown_ = 0;
    /// The last run's command line in the log, by its line number, and its text.
    int runCommandLine_ = -1;
    QString runCommandText_;
    bool runGoing_ = false;
    bool resumeShown_ = false;
    /// While ShowLogLines shows fewer lines: the whole log.
    std::optional<QString> fullLog_;
};

}  // namespace vantiro

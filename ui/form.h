#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/form_layout.h"
#include "ui/map_view.h"
#include "model/run_display.h"
#include "model/run_settings.h"
#include "model/setting_key.h"
#include "model/world_state.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantiro {

class PaintBox;
class RadioGroup;

/// The form: the 764 x 698 client area of the program's window with every control at its
/// place in the layout (form_layout.h), shown at a zoom. It only shows: its option controls
/// stand for a run's options, and the display operations draw the world they are given; the
/// window around it (MainWindow) and its run player hold the world and play the runs.
class MainForm : public QWidget, public RunDisplay {
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    /// The settings the option controls stand for now, in the default world.
    RunSettings CurrentSettings() const;
    /// The option group that stands for the setting `key`; nullptr where the form shows none.
    RadioGroup* OptionOf(SettingKey key) const;

    /// What "Start" does; the window around the form plays the run.
    std::function<void()> StartClicked;
    /// While a run is going: "Start" waits for its end, and the keyboard stays off "End".
    void SetRunGoing(bool going);

    /// Shows the whole form, every control, face, map and chart, `zoom` times its natural size
    /// (1 is 100 %). The pictures keep their natural size: saves and movies do not change.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    /// The form's size at its zoom.
    QSize ZoomedSize() const;

    /// The map box at its size, painted over in the window's base colour: a blank map.
    void PaintB();
    /// The empty map and chart, before any world is shown.
    void FormCreate();
    /// "Start".
    void StartClick();
    /// "End": closes the window and so ends the program.
    void EndClick();
    /// The turn counter shows the turn last shown by ShowTurn. Setting an edit's text costs more
    /// than a turn of the model, so the player calls this once a frame, and a round's end does.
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
    /// The map box's picture of the world shown, and nothing of the box outside it.
    QImage MapPicture() const;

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

    // The controls, by the names the layout gives them.
    QLabel* titleCaption;
    QLabel* versionCaption;
    PaintBox* mapBox;
    PaintBox* evolutionChart;
    QLabel* roundCaption;
    QLabel* turnCaption;
    QLineEdit* roundCounter;
    QLineEdit* turnCounter;
    QPlainTextEdit* runLog;
    QPushButton* startButton;
    QPushButton* endButton;
    /// The options that change a run.
    RadioGroup* groupCountChoice;
    RadioGroup* discriminationChoice;
    RadioGroup* roundLimitChoice;
    RadioGroup* searchChoice;
    RadioGroup* decayChoice;
    RadioGroup* shapeChoice;
    /// The grey panel that holds "Minority Discr", and with it two of the controls below.
    QFrame* optionPanel;
    /// The controls that change nothing in this model, kept in their places.
    RadioGroup* thresholdChoice;
    RadioGroup* tFactorChoice;
    RadioGroup* dFactorChoice;
    QCheckBox* variableThresholdBox;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    /// Gives `control` its name and the caption the layout gives it.
    template <typename Control>
    Control* Named(Control* control, std::string_view name);
    /// Places every control at the zoom.
    void LayOut();
    /// Scrolls the log box to its last line.
    void ShowLogEnd();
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
    double zoom_ = 1;
    /// The log box shows its last line.
    bool logFollowing_ = true;
    bool runGoing_ = false;
    bool resumeShown_ = false;
    /// While ShowLogLines shows fewer lines: the whole log.
    std::optional<QString> fullLog_;
};

}  // namespace vantiro

#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "random_source.h"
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

class PaintBox;
class RadioGroup;

/// The program's one window. It holds the world for the life of the program, takes a run's
/// settings from its option controls and shows a run through the display operations.
class TForm1 : public QWidget, public RunDisplay {
public:
    TForm1();
    ~TForm1() override;

    /// The settings the option controls stand for now.
    RunSettings CurrentSettings() const;
    const WorldState& World() const { return *world_; }

    /// Makes every later set-up and run use `seed`, so that tests and benchmarks can repeat them.
    void SeedForTesting(uint32_t seed);

    void DefaultValues();
    void PaintB();
    /// A new random start configuration, drawn with an empty chart.
    virtual void PaintB1();
    void FormCreate();
    /// "Start": one whole run, shown as it goes.
    void BitBtn1Click();
    /// "End": closes the window and so ends the program.
    void BitBtn2Click();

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void SetTabOrder();
    int FormWidth() const;
    int FormHeight() const;
    /// During a run, lets the window system's own events through about 60 times a second.
    void LetWindowSystemIn();
    void ShowTurnCounter();
    void RunPendingPaint();

    std::unique_ptr<WorldState> world_;
    std::unique_ptr<RandomSource> random_;
    int32_t turnShown_ = 0;
    bool running_ = false;
    bool paintPending_ = false;
    bool exposed_ = false;
    QElapsedTimer sinceEvents_;
};

}  // namespace vantiro

#pragma once

#include <QSize>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/round_measures.h"

class QChart;
class QChartView;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace vantiro {

/// "Vantiro 2021: Measures": the segregation measures of the current or last run, round by
/// round, the numbers of `vantiro-run --metrics` drawn as lines.
class MeasuresWindow : public QWidget {
public:
    explicit MeasuresWindow(QWidget* parent);

    /// The least it is shrunk to, its frame left out, where it first opens with the choice: its
    /// chart still reads. Where it has none, it shrinks further.
    static constexpr QSize Least{360, 240};

    /// Shows `rows`: the points not shown yet are added in one batch; a new run starts over.
    /// The round axis reaches `lastRound` at least: looking back at a round, the run's rounds
    /// after it stay on the axis, to be clicked.
    void Show(const std::vector<RoundMeasures>& rows, int32_t lastRound = 0);
    /// Told of the round clicked in the chart's plot area: the nearest on the axis.
    std::function<void(int32_t round)> RoundClicked;
    /// Where the chart draws `value` at `round`, in its view's viewport; what a click there
    /// reaches.
    QPoint PointOf(int32_t round, double value) const;
    QWidget* ChartArea() const;

    /// The chart's lines by their names: similar, dissimilarity, information, isolation 1 to N.
    std::vector<QLineSeries*> Lines() const;
    /// The chart's title: what run it shows, so that its picture says so too.
    void SetTitle(const QString& title);
    /// The chart as it is drawn.
    QImage Picture() const;

    QPushButton* SavePictureButton;
    QPushButton* SaveMeasuresButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartOver(uint8_t groupCount);
    /// The round axis from 0 to `last` rounds, marked at whole rounds.
    void ShowRounds(int32_t last);

    QChart* chart_;
    QChartView* view_;
    QValueAxis* roundAxis_;
    QValueAxis* valueAxis_;
    std::vector<QLineSeries*> lines_;
    uint8_t groupCount_ = 0;
    std::size_t shown_ = 0;
    int32_t axisRounds_ = 0;
};

}  // namespace vantiro

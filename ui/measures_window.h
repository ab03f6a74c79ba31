#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

#include "round_metrics.h"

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

    /// Shows `rows`: the points not shown yet are added in one batch; a new run starts over.
    void Show(const std::vector<RoundMetrics>& rows);

    /// The chart's lines by their names: similar, dissimilarity, information, isolation 1 to N.
    std::vector<QLineSeries*> Lines() const;
    /// The chart's title: what run it shows, so that its picture says so too.
    void SetTitle(const QString& title);
    /// The chart as it is drawn.
    QImage Picture() const;

    QPushButton* SavePictureButton;
    QPushButton* SaveMeasuresButton;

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
};

}  // namespace vantiro

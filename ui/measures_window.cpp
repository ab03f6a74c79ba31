#include "ui/measures_window.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/group_colour.h"

namespace vantiro {
namespace {

/// The value a line shows for a round.
double LineValue(const RoundMeasures& row, std::size_t line) {
    switch (line) {
        case 0: return row.Measures.Similar;
        case 1: return row.Measures.Dissimilarity;
        case 2: return row.Measures.Information;
        default: return row.Measures.Isolation[line - 2];
    }
}

}  // namespace

MeasuresWindow::MeasuresWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), chart_(new QChart), view_(new QChartView(chart_, this)),
      roundAxis_(new QValueAxis(this)), valueAxis_(new QValueAxis(this)) {
    setWindowTitle(QStringLiteral("Vantiro 2021: Measures"));
    roundAxis_->setTitleText(QStringLiteral("round"));
    roundAxis_->setLabelFormat(QStringLiteral("%d"));
    valueAxis_->setTitleText(QStringLiteral("value (0 to 1)"));
    valueAxis_->setRange(0.0, 1.0);
    chart_->addAxis(roundAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(760, 440);
    view_->viewport()->installEventFilter(this);

    SavePictureButton = new QPushButton(QStringLiteral("Save picture..."), this);
    SaveMeasuresButton = new QPushButton(QStringLiteral("Save measures..."), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SavePictureButton);
    buttons->addWidget(SaveMeasuresButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addLayout(buttons);
    // It opens with the chart at 760 x 440, and shrinks where it first opens on a screen that
    // has no more room beside the main window's map.
    resize(minimumSizeHint());
    view_->setMinimumSize(160, 100);
    StartOver(2);
}

void MeasuresWindow::StartOver(uint8_t groupCount) {
    shown_ = 0;
    // The same lines emptied while the groups stay: a round clicked in the chart shows its
    // moment from within the click, and the chart's items had better outlive it.
    if (groupCount == groupCount_ && !lines_.empty()) {
        for (QLineSeries* line : lines_) line->clear();
        ShowRounds(1);
        return;
    }
    for (QLineSeries* line : lines_) {
        // removeSeries hands ownership of the line back to the caller, so the line has to be
        // deleted here.
        chart_->removeSeries(line);
        delete line;
    }
    lines_.clear();
    groupCount_ = groupCount;
    shown_ = 0;
    const auto add = [this](const QString& name, const QColor& colour) {
        auto* line = new QLineSeries;
        line->setName(name);
        line->setPen(QPen(colour, 2));
        // The line must be in the chart before an axis can be attached to it.
        chart_->addSeries(line);
        line->attachAxis(roundAxis_);
        line->attachAxis(valueAxis_);
        lines_.push_back(line);
    };
    add(QStringLiteral("similar"), Qt::black);
    add(QStringLiteral("dissimilarity"), Qt::gray);
    add(QStringLiteral("information"), QColor(0, 0, 128));
    // Each group's isolation in the group's colour on the map.
    for (int g = 1; g <= groupCount; ++g) add(QStringLiteral("isolation %1").arg(g), GroupColour(g));
    ShowRounds(1);
}

void MeasuresWindow::ShowRounds(int32_t last) {
    // Keeps the real last round, while the axis may end later at a whole step; clicks are limited
    // by this value.
    axisRounds_ = last;
    // Whole rounds only, about five marks: a step of 1, 2 or 5 times a power of ten.
    const int32_t rounds = std::max(1, last);
    int32_t step = 1;
    // For 37 rounds the steps 1, 2 and 5 reach only 5, 10 and 25, so scale 10 is tried and step 10
    // reaches 50. The range below then rounds 37 up to 40, marked at 0, 10, 20, 30 and 40.
    for (int32_t scale = 1; step * 5 < rounds; scale *= 10) {
        for (const int32_t factor : {1, 2, 5}) {
            step = factor * scale;
            if (step * 5 >= rounds) break;
        }
    }
    roundAxis_->setRange(0, static_cast<double>((rounds + step - 1) / step * step));
    roundAxis_->setTickType(QValueAxis::TicksDynamic);
    roundAxis_->setTickAnchor(0);
    roundAxis_->setTickInterval(step);
}

void MeasuresWindow::Show(const std::vector<RoundMeasures>& rows, int32_t lastRound) {
    if (rows.size() < shown_ || (!rows.empty() && rows.front().GroupCount != groupCount_) ||
        (shown_ > 0 && rows.empty())) {
        StartOver(rows.empty() ? groupCount_ : rows.front().GroupCount);
    }
    if (rows.size() != shown_) {
        for (std::size_t line = 0; line < lines_.size(); ++line) {
            QList<QPointF> points;
            for (std::size_t i = shown_; i < rows.size(); ++i) points.append({static_cast<double>(rows[i].Round), LineValue(rows[i], line)});
            lines_[line]->append(points);
        }
        shown_ = rows.size();
    }
    if (rows.empty()) return;
    if (const int32_t last = std::max(rows.back().Round, lastRound); last != axisRounds_) ShowRounds(last);
}

QPoint MeasuresWindow::PointOf(int32_t round, double value) const {
    const QPointF inChart = chart_->mapToPosition({static_cast<double>(round), value}, lines_.front());
    // Goes from chart to scene to viewport; eventFilter takes the same way backwards. All lines
    // share both axes, so the first one serves for any value.
    return view_->mapFromScene(chart_->mapToScene(inChart));
}

QWidget* MeasuresWindow::ChartArea() const { return view_->viewport(); }

bool MeasuresWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != view_->viewport() || !RoundClicked ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)) {
        return QWidget::eventFilter(watched, event);
    }
    // The chart's clicks are the window's alone: a round clicked shows its moment from within
    // the click, changing the lines under the pointer, which the chart's own handling of a
    // press does not survive.
    const auto* press = static_cast<QMouseEvent*>(event);
    const QPointF inChart = chart_->mapFromScene(view_->mapToScene(press->position().toPoint()));
    // The legend and the axes' labels are no rounds.
    if (type == QEvent::MouseButtonPress && press->button() == Qt::LeftButton && chart_->plotArea().contains(inChart)) {
        // The nearest round, held to the run: on an axis drawn to 40 for 37 rounds, a click at
        // 12.4 gives 12 and one at 39.2 gives 37.
        const double round = chart_->mapToValue(inChart, lines_.front()).x();
        RoundClicked(std::clamp(static_cast<int32_t>(std::lround(round)), 0, axisRounds_));
    }
    // Releases, double clicks and presses outside the plot area are swallowed too. Without a
    // RoundClicked handler the chart gets its clicks as usual.
    return true;
}

// The pointers hold until the group count changes, when StartOver deletes the lines and makes new
// ones.
std::vector<QLineSeries*> MeasuresWindow::Lines() const { return lines_; }

void MeasuresWindow::SetTitle(const QString& title) {
    if (chart_->title() != title) chart_->setTitle(title);
}

// Grabs the view alone, at its present size: the title and legend are in the picture, the buttons
// are not.
QImage MeasuresWindow::Picture() const { return view_->grab().toImage(); }

}  // namespace vantiro

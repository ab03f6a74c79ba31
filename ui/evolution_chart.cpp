#include "ui/evolution_chart.h"

#include "ui/group_colour.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace vantiro {
namespace {

constexpr int AxisY = ChartHeight - 20;
constexpr int AxisRight = ChartWidth - 10;

void DrawAxes(Canvas& canvas) {
    canvas.PenColor = Qt::black;
    canvas.MoveTo(10, 30);
    canvas.LineTo(10, AxisY);
    canvas.MoveTo(10, AxisY);
    canvas.LineTo(AxisRight, AxisY);
}

/// The bands' full height: a tenth of the default 2,500 agents.
constexpr int BandsHeight = 250;

/// Each boundary comes from a cumulative count on its own, so rounding never accumulates.
int BandY(int32_t cumulative, int32_t agents) {
    // Runs from row 80 for no agents down to row 330 for all of them: 625 of 2,500 gives 80 + 62 =
    // 142. The product is taken in 64 bits because a large count times 250 can overflow 32.
    // `agents` must not be zero.
    return AxisY - BandsHeight + static_cast<int>(int64_t{cumulative} * BandsHeight / agents);
}

/// The title and the labels, each with the font it is written in; they lie clear of the axes.
void WriteCaptions(Canvas& canvas, const std::function<void(int x, int y, const QString& text)>& write) {
    canvas.BrushColor = Qt::white;
    canvas.Font.Name = QStringLiteral("Times New Roman");
    canvas.Font.Bold = true;
    canvas.Font.Color = QColor(0, 0, 128);
    canvas.Font.Size = 11;
    write(ChartWidth / 2 - 50, 2, QStringLiteral("Evolution Process"));
    canvas.Font.Color = Qt::black;
    canvas.Font.Size = 10;
    write(10, 16, QStringLiteral("frequency"));
    write(ChartWidth / 2 - 30, ChartHeight - 15, QStringLiteral("Round"));
}

}  // namespace

void ProcessFrame(Canvas& canvas, int formWidth, int formHeight) {
    canvas.PenColor = Qt::black;
    canvas.BrushColor = Qt::white;
    canvas.Rectangle(0, 0, formWidth, formHeight);
    DrawAxes(canvas);
    WriteCaptions(canvas, [&canvas](int x, int y, const QString& text) { canvas.TextOut(x, y, text); });
}

void ChartCaptions(QPainter& painter) {
    QImage none;
    // Only holds the font and colours: this TextOut paints through `painter` and leaves the empty
    // image alone.
    Canvas fonts(none);
    WriteCaptions(fonts, [&fonts, &painter](int x, int y, const QString& text) { fonts.TextOut(painter, x, y, text); });
}

void DrawProcess(Canvas& canvas, const WorldState& world, int32_t iRound) {
    DrawProcess(canvas, world.GroupCounts, world.PrevGroupCounts, world.GroupCount, world.Agents(), iRound);
}

void DrawProcess(Canvas& canvas, const std::array<int32_t, MaxGroups + 1>& counts,
                 const std::array<int32_t, MaxGroups + 1>& previous, int groupCount, int32_t agents, int32_t iRound) {
    int c = iRound % 25;
    if (c == 0) c = 25;
    if (c == 1) {
        canvas.PenColor = Qt::white;
        canvas.BrushColor = Qt::white;
        // Every pixel the last page's columns reached, their right edge and the axis's row
        // too (Rectangle leaves out its right and bottom edges).
        canvas.Rectangle(10, 30, AxisRight + 1, AxisY + 1);
        DrawAxes(canvas);
    }
    const int xLeft = 8 * (c - 1) + 10;
    const int xRight = 8 * c + 10;
    int32_t current = 0;
    int32_t before = 0;
    // The highest group first, at the top; group 1 last, at the bottom.
    for (int g = groupCount; g >= 1; --g) {
        if (counts[g] <= 0 && previous[g] <= 0) continue;
        const QPoint p0(xLeft, BandY(before, agents));
        const QPoint p1(xRight, BandY(current, agents));
        current += counts[g];
        before += previous[g];
        const QPoint p2(xRight, BandY(current, agents));
        const QPoint p3(xLeft, BandY(before, agents));
        canvas.PenColor = GroupColour(g);
        canvas.BrushColor = GroupColour(g);
        canvas.Polygon({p0, p1, p2, p3});
    }
}

}  // namespace vantiro

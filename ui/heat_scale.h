#pragma once

#include <QColor>

namespace vantiro {

/// The inspector's one colour table: from dark (the field's minimum) to bright (its maximum),
/// through purple, red and orange.
class HeatScale {
public:
    HeatScale(double low, double high) : low_(low), high_(high) {}

    double Low() const { return low_; }
    double High() const { return high_; }
    /// The colour of `value`, which lies from Low() to High(); a field of one value is bright.
    QColor ColourOf(double value) const;
    /// The table's colour at `position`, 0 (dark) to 1 (bright).
    static QColor At(double position);

private:
    double low_;
    double high_;
};

}  // namespace vantiro

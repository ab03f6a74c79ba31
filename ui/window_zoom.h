#pragma once

#include <optional>

#include "model/world_settings.h"
#include "ui/zoom_choice.h"

class QMainWindow;

namespace vantiro {

class MainForm;

/// How large the window shows its form, and the window sized to hold it.
class WindowZoom {
public:
    WindowZoom(QMainWindow& window, MainForm& form) : window_(window), form_(form) {}

    /// Shows the form at `zoom` and sizes the window to hold it whole where the screen allows
    /// (the form scrolls otherwise). Fit is worked out for the screen and `world` now.
    void Set(Zoom zoom, const WorldSettings& world);
    Zoom Chosen() const { return zoom_; }
    /// Times its size at 100 % that the form is shown at.
    double Factor() const { return factor_; }
    /// The next of the fixed zooms above (`direction` 1) or below (-1) the one shown, if any.
    std::optional<Zoom> Beyond(int direction) const;

private:
    QMainWindow& window_;
    MainForm& form_;
    Zoom zoom_ = Zoom::Natural;
    double factor_ = 1.0;
};

}  // namespace vantiro

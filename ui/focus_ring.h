#pragma once

#include <QFocusFrame>

#include <memory>

class QStyle;

namespace vantiro {

/// A ring round the control of `window` that has the keyboard focus, over whatever lies round
/// it: the form's own colours and frames hide most of the style's focus marks (a default
/// button's frame is its focus frame too, a check box's dotted frame vanishes on its colour).
/// It follows the focus from control to control, and goes while another window has it.
class FocusRing : public QFocusFrame {
public:
    explicit FocusRing(QWidget* window);
    ~FocusRing() override;

private:
    /// The style it is drawn by: the window's, drawing it above the controls round the one it
    /// rings rather than below them.
    std::unique_ptr<QStyle> above_;
};

}  // namespace vantiro

/*
 * Keeps a focus frame round the focused control of one window, moved by the application's
 * focusChanged signal and drawn through a proxy style that the ring owns.
 */
#include "ui/focus_ring.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace vantiro {
namespace {

class AboveStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override {
        if (hint == SH_FocusFrame_AboveWidget) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

// The proxy takes ownership of its base style, so it gets a fresh one of the same name rather than
// the window's own.
FocusRing::FocusRing(QWidget* window)
    : QFocusFrame(window), above_(std::make_unique<AboveStyle>(QStyleFactory::create(window->style()->name()))) {
    setStyle(above_.get());
    connect(qApp, &QApplication::focusChanged, this, [this, window](QWidget*, QWidget* now) {
        // With no widget to follow, the frame hides.
        setWidget(now != nullptr && now->window() == window ? now : nullptr);
    });
}

// The style goes back to the application's before its own is gone.
FocusRing::~FocusRing() { setStyle(nullptr); }

}  // namespace vantiro

#pragma once

// Whether the texts of a window fit the controls that show them.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

namespace vantiro::testing {

/// The controls shown in `window` whose text does not fit them, each with the room it needs and
/// the room it has. A control under `apart` (a form placed by hand, checked by a closer look of
/// its own) is left out.
inline std::vector<std::string> CaptionMisfits(const QWidget& window, const QWidget* apart = nullptr) {
    std::vector<std::string> misfits;
    const auto check = [&misfits](const QWidget* control, const QString& text, QSize needs) {
        if (needs.width() <= control->width() && needs.height() <= control->height()) return;
        std::string misfit(control->metaObject()->className());
        misfit.append(" '").append(text.left(60).toStdString()).append("': needs ");
        misfit.append(std::to_string(needs.width())).append(" x ").append(std::to_string(needs.height()));
        misfit.append(", has ").append(std::to_string(control->width())).append(" x ");
        misfits.push_back(misfit.append(std::to_string(control->height())));
    };
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window) || (apart && (control == apart || apart->isAncestorOf(control)))) continue;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (label->text().isEmpty()) continue;
            // A wrapped text may take more lines, as long as they all show.
            check(label, label->text(),
                  label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            check(button, button->text(), button->minimumSizeHint());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
            check(box, box->title(), box->minimumSizeHint());
        }
    }
    return misfits;
}

}  // namespace vantiro::testing

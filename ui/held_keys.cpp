#include "ui/held_keys.h"

#include <QEvent>
#include <QKeyEvent>

namespace vantiro {
namespace {

bool BeginsARun(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F5 || key == Qt::Key_R; }

}  // namespace

HeldKeys::HeldKeys(QObject* parent) : QObject(parent) {}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // A shortcut's key comes as an override alone: the menu takes it before any press.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            lastKey_ = key;
            if (BeginsARun(key)) down_.insert(key);
            break;
        }
        case QEvent::KeyRelease: {
            const auto* release = static_cast<QKeyEvent*>(event);
            if (!release->isAutoRepeat()) {
                down_.erase(release->key());
                spent_.erase(release->key());
            }
            break;
        }
        case QEvent::MouseButtonPress:
            lastKey_.reset();
            break;
        case QEvent::ApplicationDeactivate:
            // The keys let go elsewhere are never heard of: none is held as far as we know.
            down_.clear();
            spent_.clear();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vantiro

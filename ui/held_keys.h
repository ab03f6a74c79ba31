#pragma once

#include <QObject>

#include <optional>
#include <set>

namespace vantiro {

/// The keys that begin a run (Enter, F5, Ctrl+R), as the keyboard holds them. A key held down
/// since a run began or ended asks for no run: however the window system marks its repeats
/// (under some X servers not at all), a held key must not start run after run and wipe each
/// result. Watches the whole application's keys.
class HeldKeys : public QObject {
public:
    explicit HeldKeys(QObject* parent);

    /// The run keys held now ask for no run until they are let go: called as a run begins and
    /// as it ends.
    void Spend() { spent_ = down_; }
    /// Whether what asks for a run now is a key held down since the last Spend rather than the
    /// user asking again (a fresh key press or a click).
    bool Repeating() const { return lastKey_ && spent_.contains(*lastKey_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::set<int> down_;
    std::set<int> spent_;
    /// The key of the last key press, none after a click.
    std::optional<int> lastKey_;
};

}  // namespace vantiro

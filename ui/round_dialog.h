#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

#include "model/run_timeline.h"

class QLabel;
class QLineEdit;

namespace vantiro {

/// Run > Go to round...: asks for a moment of the run, up to `latest` in a world of `agents`:
/// a round from 0, and optionally a turn of it from 1 to the agents (empty for the round's
/// end), each in digits 0 to 9 or the user's locale's. Anything else, or a moment the run has not reached, keeps it open with a message.
class RoundDialog : public QDialog {
public:
    RoundDialog(RunMoment shown, RunMoment latest, int32_t agents, QWidget* parent);

    /// The moment given, once accepted.
    RunMoment Moment() const { return moment_; }
    QLineEdit* RoundField() const { return roundField_; }
    QLineEdit* TurnField() const { return turnField_; }
    QLabel* Message() const { return message_; }

    void accept() override;

private:
    void Refuse(const QString& message, QLineEdit* field);

    RunMoment latest_;
    int32_t agents_;
    QLineEdit* roundField_;
    QLineEdit* turnField_;
    QLabel* message_;
    RunMoment moment_;
};

}  // namespace vantiro

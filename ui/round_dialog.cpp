/*
 * Turns two typed fields into a moment that the run has already reached. The constructor fills the
 * fields from the moment shown; OK runs accept, which checks the round, then the turn, then both
 * together against the latest moment. The first check that fails goes through Refuse and returns
 * with the dialog still open. Only when all of them pass is the result stored and the dialog
 * closed, so Moment gives the moment shown until then.
 */
#include "ui/round_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/decimal_number.h"
#include "ui/focus_ring.h"
#include "ui/typed_number.h"

namespace vantiro {

RoundDialog::RoundDialog(RunMoment shown, RunMoment latest, int32_t agents, QWidget* parent)
    : QDialog(parent),
      latest_(latest),
      agents_(agents),
      roundField_(new QLineEdit(QString::number(shown.Round), this)),
      turnField_(new QLineEdit(this)),
      message_(new QLabel(this)),
      moment_(shown) {
    setWindowTitle(QStringLiteral("Vantiro 2021: Go to round"));
    // The style's own focus marks hardly show on the default button and the fields.
    new FocusRing(this);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Round (0 to %1):").arg(latest.Round), roundField_);
    fields->addRow(QStringLiteral("Turn (1 to %1; empty for the round's end):").arg(agents), turnField_);
    layout->addLayout(fields);
    // A moment at a round's end leaves the turn empty, which accept reads back as that same end;
    // round 0 has no turn to show.
    if (shown.Round > 0 && shown.Turn < agents) turnField_->setText(QString::number(shown.Turn));
    roundField_->selectAll();
    message_->setWordWrap(true);
    message_->hide();
    layout->addWidget(message_);
    setMinimumWidth(420);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RoundDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RoundDialog::reject);
    layout->addWidget(buttons);
}

void RoundDialog::Refuse(const QString& message, QLineEdit* field) {
    message_->setText(message);
    message_->show();
    // The label starts hidden, so the dialog has to grow to fit it once it is shown.
    adjustSize();
    field->selectAll();
    field->setFocus();
}

void RoundDialog::accept() {
    // Decimal digits only, surrounding spaces aside, as the seed dialog takes them.
    const auto round = ParseDecimal(CFormOf(roundField_->text().trimmed(), roundField_->locale()), 0,
                                    static_cast<uint64_t>(latest_.Round));
    if (!round) {
        Refuse(QStringLiteral("'%1' is no round of this run: give a whole number from 0 to %2.")
                   .arg(roundField_->text())
                   .arg(latest_.Round),
               roundField_);
        return;
    }
    // With no turn typed, a round means its end, after the last agent's turn; round 0 stands at
    // turn 0.
    RunMoment moment{static_cast<int32_t>(*round), *round == 0 ? 0 : agents_};
    const QString turnText = turnField_->text().trimmed();
    if (!turnText.isEmpty()) {
        const auto turn = ParseDecimal(CFormOf(turnText, turnField_->locale()), 1, static_cast<uint64_t>(agents_));
        if (moment.Round == 0 || !turn) {
            Refuse(moment.Round == 0 ? QStringLiteral("Round 0 is the start: it has no turns. Leave the turn empty.")
                                     : QStringLiteral("'%1' is no turn: give a whole number from 1 to %2, or nothing.")
                                           .arg(turnField_->text())
                                           .arg(agents_),
                   turnField_);
            return;
        }
        moment.Turn = static_cast<int32_t>(*turn);
    }
    // The run has reached its latest moment and no further.
    if (moment.TurnsFromStart(agents_) > latest_.TurnsFromStart(agents_)) {
        // With 100 agents and the run at round 5, turn 30, round 5 with an empty turn means turn
        // 100 and is refused here, with the focus on the round field.
        Refuse(QStringLiteral("The run has reached round %1, turn %2, and no further.").arg(latest_.Round).arg(latest_.Turn),
               turnText.isEmpty() ? roundField_ : turnField_);
        return;
    }
    moment_ = moment;
    QDialog::accept();
}

}  // namespace vantiro

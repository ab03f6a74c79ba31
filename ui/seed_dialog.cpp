#include "ui/seed_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

#include "model/decimal_number.h"
#include "ui/focus_ring.h"
#include "ui/typed_number.h"

namespace vantiro {

SeedDialog::SeedDialog(std::optional<uint32_t> seed, QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)), message_(new QLabel(this)), seed_(seed) {
    setWindowTitle(QStringLiteral("Vantiro 2021: Seed"));
    // The style's own focus marks hardly show on the default button and the fields.
    new FocusRing(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Seed (0 to 4294967295; empty for a new one each run):"), this));
    field_->setText(seed ? QString::number(*seed) : QString());
    field_->selectAll();
    layout->addWidget(field_);
    message_->setWordWrap(true);
    setMinimumWidth(420);
    message_->hide();
    layout->addWidget(message_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SeedDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SeedDialog::reject);
    layout->addWidget(buttons);
}

void SeedDialog::accept() {
    // Spaces round a pasted number are no part of it.
    const std::string text = CFormOf(field_->text().trimmed(), field_->locale());
    if (text.empty()) {
        seed_.reset();
        QDialog::accept();
        return;
    }
    // The same rule as the command line's: decimal digits only, the user's locale's too.
    const auto seed = ParseDecimal(text, 0, std::numeric_limits<uint32_t>::max());
    if (!seed) {
        message_->setText(QStringLiteral("'%1' is not a seed: give a whole number from 0 to 4294967295 in decimal "
                                         "digits, or nothing.")
                              .arg(field_->text()));
        message_->show();
        // Room for the message, whatever its length.
        adjustSize();
        field_->selectAll();
        field_->setFocus();
        return;
    }
    seed_ = static_cast<uint32_t>(*seed);
    QDialog::accept();
}

}  // namespace vantiro

#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace vantiro {

/// Asks for the seed of every later run: a whole number from 0 to 4294967295 in decimal
/// digits (0 to 9, or the user's locale's), or nothing for a new seed from the clock at each run. Anything else keeps it open
/// with a message.
class SeedDialog : public QDialog {
public:
    SeedDialog(std::optional<uint32_t> seed, QWidget* parent);

    /// The seed given, once accepted.
    std::optional<uint32_t> Seed() const { return seed_; }
    QLineEdit* Field() const { return field_; }
    QLabel* Message() const { return message_; }

    void accept() override;

private:
    QLineEdit* field_;
    QLabel* message_;
    std::optional<uint32_t> seed_;
};

}  // namespace vantiro

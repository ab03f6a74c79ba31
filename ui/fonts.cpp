#include "fonts.h"

#include <QStringList>

namespace vantiro {

void InstallFontSubstitutes() {
    QFont::insertSubstitutions(PGothic, QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(Gothic, QStringList{QStringLiteral("IPAGothic"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               QStringList{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Georgia"), QStringList{QStringLiteral("DejaVu Serif")});
    // The heaviest face at hand that still keeps the form's two static texts inside their
    // boxes; DejaVu Sans Bold where it is missing.
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               QStringList{QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")});
}

QFont NamedFont(const QString& name, int pixelHeight, bool bold) {
    QFont font(name);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    if (name == QStringLiteral("Arial Black")) font.setWeight(QFont::Black);
    return font;
}

}  // namespace vantiro

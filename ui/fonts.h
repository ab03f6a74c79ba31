#pragma once

#include <QFont>
#include <QString>

namespace vantiro {

// The window names Windows faces; this machine has Debian's nearest ones instead.
inline const QString PGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString Gothic = QStringLiteral("ＭＳ ゴシック");

/// Maps each named face to its Debian substitute for the whole program: the two gothic faces
/// to IPA (P)Gothic, "Times New Roman" to Liberation Serif, "Georgia" to DejaVu Serif and
/// "Arial Black" to Roboto Black (NamedFont asks for the black weight).
void InstallFontSubstitutes();

/// The face `name` with characters `pixelHeight` pixels high.
QFont NamedFont(const QString& name, int pixelHeight, bool bold = false);

}  // namespace vantiro

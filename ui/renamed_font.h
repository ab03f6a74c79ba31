#pragma once

#include <QByteArray>
#include <QString>

namespace vantiro {

/// The TrueType or OpenType font `font` (one face, not a collection) under the family name
/// `family` and the style name `style`: its naming table keeps every other name and loses
/// the family's own (family, style, full, PostScript and unique names, and their typographic
/// forms), so that no other name can find it. Empty when `font` is not a font this can read.
QByteArray RenamedFont(const QByteArray& font, const QString& family, const QString& style);

}  // namespace vantiro

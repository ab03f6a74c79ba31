/*
 * Turns a number typed in the user's locale into C's form, and makes an error message that quotes
 * this form quote the typed text instead.
 */
#include "ui/typed_number.h"

#include <QStringView>

namespace vantiro {

std::string CFormOf(const QString& typed, const QLocale& locale) {
    const QString point = locale.decimalPoint();
    // A locale's digits are ten consecutive code points from its zero, which may lie beyond the
    // first plane and so take two UTF-16 units.
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    // A locale whose zero is not a single code point is read with plain digits.
    const char32_t zeroDigit = zero.size() == 1 ? zero.front() : U'0';
    QString plain;
    for (qsizetype at = 0; at < typed.size();) {
        // With a decimal comma "1,5" becomes "1.5". Group separators are not dropped: "1.234,5"
        // becomes "1.234.5".
        if (!point.isEmpty() && QStringView(typed).sliced(at).startsWith(point)) {
            plain += QLatin1Char('.');
            at += point.size();
            continue;
        }
        const bool pair = typed[at].isHighSurrogate() && at + 1 < typed.size() && typed[at + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(typed[at], typed[at + 1]) : typed[at].unicode();
        const qsizetype units = pair ? 2 : 1;
        if (c >= zeroDigit && c - zeroDigit < 10) {
            plain += QLatin1Char(static_cast<char>('0' + (c - zeroDigit)));
        } else {
            // Anything else is copied unchanged, plain digits in a locale with its own included.
            plain += QStringView(typed).sliced(at, units);
        }
        at += units;
    }
    return plain.toStdString();
}

std::string QuotingTyped(std::string error, const std::string& cForm, const QString& typed) {
    const std::string shown = typed.toStdString();
    if (shown == cForm) return error;
    const std::string quoted = "'" + cForm + "'";
    // Searching goes on past the new text and its two quotes, so a replacement is never searched
    // itself.
    for (std::size_t at = 0; (at = error.find(quoted, at)) != std::string::npos; at += shown.size() + 2) {
        error.replace(at, quoted.size(), "'" + shown + "'");
    }
    return error;
}

}  // namespace vantiro

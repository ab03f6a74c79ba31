#pragma once

#include <QLocale>
#include <QString>

#include <string>

namespace vantiro {

/// A number typed into the window, in the C form the readers take (setting_text.h,
/// decimal_number.h): the digits of `locale` become 0 to 9 and its decimal point a '.', so
/// that "0,5" in German and "٠٫٥" in Arabic read as 0.5, and the C form typed anywhere reads
/// as it is. Everything else stays as typed, the locale's group separators among it, for the
/// readers to refuse as they refuse any other character: "1.000" in German is no number.
std::string CFormOf(const QString& typed, const QLocale& locale);

/// `error`, a reader's message about `cForm`, quoting `typed` instead where it quoted the C
/// form: the user is shown what they typed.
std::string QuotingTyped(std::string error, const std::string& cForm, const QString& typed);

}  // namespace vantiro

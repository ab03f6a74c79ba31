#pragma once

#include <QString>

#include <string_view>

namespace vantiro {

/// `text`, UTF-8 as the model's tables hold their captions, as Qt shows it.
inline QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace vantiro

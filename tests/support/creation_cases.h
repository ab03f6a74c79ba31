#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "io/anonymous_file.h"

namespace vantiro {

/// Both ways a file is made before it gets its name, for cases that must hold either way: the
/// unnamed file, and the hidden-name fallback of file systems without unnamed files.
inline auto BothCreations() {
    return ::testing::Values(AnonymousFile::Creation::UnnamedWhereSupported, AnonymousFile::Creation::HiddenName);
}

inline std::string CreationLabel(AnonymousFile::Creation creation) {
    return creation == AnonymousFile::Creation::HiddenName ? "HiddenName" : "Unnamed";
}

inline std::string CreationTestName(const ::testing::TestParamInfo<AnonymousFile::Creation>& test) {
    return CreationLabel(test.param);
}

inline void PrintTo(AnonymousFile::Creation creation, std::ostream* out) { *out << CreationLabel(creation); }

}  // namespace vantiro

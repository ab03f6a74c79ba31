#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "io/movie_writer.h"

// ffmpeg is a tool found at run time, not a build dependency: where it is missing a movie test
// says so and stands aside, except in CI (CI=true), which installs it.
#define VANTIRO_REQUIRE_FFMPEG()                                                              \
    do {                                                                                      \
        if (!::vantiro::FindFfmpeg()) {                                                       \
            const char* ci = std::getenv("CI");                                               \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << "ffmpeg is missing in CI"; \
            GTEST_SKIP() << "ffmpeg is not installed: no movie can be made";                  \
        }                                                                                     \
    } while (false)

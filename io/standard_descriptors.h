#pragma once

#include <string>

namespace vantiro {

/// Opens /dev/null read-only on each of the descriptors 0, 1 and 2 that is closed. A program
/// started with one of them closed hands that number to the next file it opens, and whatever
/// it prints (its log, its messages) then goes into that file. Read-only, a write to standard
/// output or error still fails as it does on a closed descriptor. Called first thing in
/// main, before anything is opened. False, with the reason in `error`, when /dev/null cannot
/// be opened.
bool OccupyClosedStandardDescriptors(std::string& error);

}  // namespace vantiro

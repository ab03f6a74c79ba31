#pragma once

#include <memory>

class QApplication;

namespace vantiro {

/// Creates the application object, which opens the display. When no display can be opened, it
/// prints how to get one (a virtual screen with xvfb-run) on stderr and ends the program with
/// status 1 instead of letting Qt abort. Whatever else Qt reports while the display is being
/// opened is passed on to the message handler in place before the call, once it succeeds.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

}  // namespace vantiro

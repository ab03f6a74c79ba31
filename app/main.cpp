#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "fonts.h"
#include "main_window.h"

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "vantiro: there is no display to open the window on (DISPLAY is not set).\n"
                             "On a machine without a screen, run it on a virtual one: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    vantiro::InstallFontSubstitutes();
    vantiro::TForm1 Form1;
    Form1.show();
    return application.exec();
}

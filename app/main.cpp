#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "fonts.h"
#include "main_window.h"

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fputs("vantiro: no display to open the window on. On a machine without a screen, run it "
                   "under a virtual one: xvfb-run -a vantiro\n", stderr);
        return 1;
    }
    QApplication application(argc, argv);
    vantiro::InstallFontSubstitutes();
    vantiro::TForm1 form;
    form.show();
    return application.exec();
}

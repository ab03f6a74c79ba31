#include <QApplication>

#include "application_start.h"
#include "fonts.h"
#include "main_window.h"

int main(int argc, char** argv) {
    const auto application = vantiro::StartApplication(argc, argv);
    vantiro::InstallFontSubstitutes();
    const vantiro::SteadyClock clock;
    vantiro::MainWindow window(clock);
    window.show();
    return application->exec();
}

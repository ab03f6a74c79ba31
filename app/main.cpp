#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <string>

#include "app/application_start.h"
#include "ui/fonts.h"
#include "ui/main_window.h"
#include "io/standard_descriptors.h"
#include "ui/window_memory.h"

int main(int argc, char** argv) {
    // Before the display or any file is opened: a closed standard stream's number would be
    // taken by one of them, and Qt's messages would go there.
    if (std::string error; !vantiro::OccupyClosedStandardDescriptors(error)) {
        std::fprintf(stderr, "vantiro: %s\n", error.c_str());
        return 1;
    }
    const auto application = vantiro::StartApplication(argc, argv);
    vantiro::InstallFontSubstitutes();
    const vantiro::SteadyClock clock;
    vantiro::MainWindow window(clock);
    // In the user's configuration folder: $XDG_CONFIG_HOME/vantiro/vantiro.ini.
    QSettings memory(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vantiro"), QStringLiteral("vantiro"));
    vantiro::RecallWindow(window, memory);
    window.Closing = [&] { vantiro::RememberWindow(window, memory); };
    window.show();
    return application->exec();
}

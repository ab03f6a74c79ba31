#include <QApplication>

#include "application_start.h"
#include "fonts.h"
#include "main_window.h"

int main(int argc, char** argv) {
    const auto application = vantiro::StartApplication(argc, argv);
    vantiro::InstallFontSubstitutes();
    vantiro::TForm1 Form1;
    Form1.show();
    return application->exec();
}

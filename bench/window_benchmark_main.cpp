// The entry of the window's benchmarks: an offscreen application with the program's fonts,
// in the C locale, around Google Benchmark's own run.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

#include "ui/fonts.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C", 1);
    QApplication application(argc, argv);
    vantiro::InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "app/application_start.h"

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantiro {
namespace {

/// A Qt message kept back while the application object is being created. The context's
/// strings are copied because only their pointers reach the handler.
struct HeldMessage {
    QtMsgType Type = QtDebugMsg;
    std::optional<std::string> File;
    int Line = 0;
    std::optional<std::string> Function;
    std::optional<std::string> Category;
    QString Text;
};

std::optional<std::string> Copy(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

const char* Pointer(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

QMessageLogContext ContextOf(const HeldMessage& message) {
    return QMessageLogContext(Pointer(message.File), message.Line, Pointer(message.Function),
                              Pointer(message.Category));
}

// A message handler is a plain function pointer, so what it needs lives here; Qt may report
// from other threads, hence the lock.
std::mutex heldLock;
std::vector<HeldMessage> held;
const char* programName = "vantiro";

void SayNoDisplayAndExit(const QString& fatalText) {
    std::fprintf(stderr,
                 "vantiro: no display could be opened; on a machine without a screen run it on a "
                 "virtual one: xvfb-run -a %s\n",
                 programName);
    // The warnings before the fatal message name the cause (the display that could not be
    // reached, the platform that does not exist); the fatal message itself only advises
    // reinstalling, so it is shown only when nothing else was said.
    for (const HeldMessage& message : held) {
        const QByteArray line =
            qFormatLogMessage(message.Type, ContextOf(message), message.Text).toLocal8Bit();
        std::fprintf(stderr, "  Qt: %s\n", line.constData());
    }
    if (held.empty()) {
        const QByteArray line = fatalText.section(QLatin1Char('\n'), 0, 0).toLocal8Bit();
        std::fprintf(stderr, "  Qt: %s\n", line.constData());
    }
    std::fflush(stderr);
    std::_Exit(1);
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(heldLock);
    // Qt aborts as soon as the handler returns from a fatal message, and while the application
    // object is being created a fatal message means no platform could be opened: the user is
    // better served by a way out than by a core dump, so the program ends here.
    if (type == QtFatalMsg) SayNoDisplayAndExit(text);
    held.push_back({type, Copy(context.file), context.line, Copy(context.function),
                    Copy(context.category), text});
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    if (argc > 0 && argv[0]) programName = argv[0];
    const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    std::vector<HeldMessage> toPass;
    {
        std::lock_guard lock(heldLock);
        toPass = std::exchange(held, {});
    }
    // Through Qt's dispatch rather than `previous` itself, which may be null for the default.
    for (const HeldMessage& message : toPass) {
        qt_message_output(message.Type, ContextOf(message), message.Text);
    }
    return application;
}

}  // namespace vantiro

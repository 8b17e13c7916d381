// The upload queue window on its own, for the kill test: it loads the waiting package orders of a
// data directory, uploads them to the shop named on the command line, and ends when none is left
// waiting. The test stops it with SIGKILL at random moments and starts it again.
//
//   upload_queue_child --data DIR --host HOST --port PORT [--fast]
//
// --fast shortens the queue's own pauses (the transfer's and the shop's stay as they are).
// Every question the queue asks is printed on stdout and answered with its default, and so is
// every change of the status line.
#include "cupfiledlg.h"
#include "cupfilewnd.h"
#include "programsettings.h"
#include "prompter.h"
#include "uploadqueue.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

class PrintingPrompter : public Prompter
{
public:
    bool showsWindows() const override { return false; }
    Answer ask(const QString &caption, const QString &text, Buttons, Answer defaultAnswer) override
    {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        std::printf("ask: %s: %s\n", caption.toUtf8().constData(), line.toUtf8().constData());
        std::fflush(stdout);
        return defaultAnswer;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("data directory"), QStringLiteral("dir"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("shop host"), QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("shop HTTP port"), QStringLiteral("port"));
    const QCommandLineOption fast(QStringLiteral("fast"), QStringLiteral("short queue pauses"));
    parser.addOptions({data, host, port, fast});
    parser.process(app);

    PrintingPrompter prompts;
    setPrompter(&prompts);

    QueueDelays delays;
    if (parser.isSet(fast)) {
        delays.firstTickMs = 50;
        delays.successTickMs = 50;
        delays.failureTickMs = 50;
        delays.skipTickMs = 20;
        delays.refusedTickMs = 20;
        delays.confirmWaitMs = 20;
        delays.warningMs = 20;
        delays.transfer.startMs = 20;
        delays.transfer.retryMs = 50;
    }
    ProgramSettings settings;
    settings.web = parser.value(host);
    settings.httpport = parser.value(port).toInt();

    QWidget window;
    auto *queue = new CUpFileWnd(delays);
    queue->SetSettings(settings);
    queue->init(&window, 108);
    queue->SetWorkPath(parser.value(data));
    std::printf("loaded\n");
    std::fflush(stdout);
    // The status line as it changes, so that the test can stop the program while it sends.
    QObject::connect(queue->queueDialog()->queue(), &UploadQueue::statusTextChanged, [](const QString &text) {
        std::printf("status: %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });

    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (queue->CanToCancel()) {
            std::printf("idle\n");
            std::fflush(stdout);
            app.quit();
        }
    });
    idle.start(20);
    const int rc = app.exec();
    setPrompter(nullptr);
    return rc;
}

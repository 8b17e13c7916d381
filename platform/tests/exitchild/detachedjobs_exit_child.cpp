// A program that ends while a detached job is still at work: the job waits until the application
// object has begun to go, then writes 20 lines to the file named by argv[1] and "done", and checks
// on the way that what it uses of the process (a static object) is still there. The program starts
// the job and leaves main at once; it exits 0 when nothing was cut off, and aborts when the job
// found torn-down state.
#include "detachedjobs.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace {

// Stands for the process-wide state a job relies on (caches, libraries, codecs).
struct Witness
{
    std::atomic_bool alive{true};
    ~Witness() { alive = false; }
};
Witness witness;

// Kept when the application object's end has begun: its clean-up functions run last added first,
// so this one runs before the wait for the detached jobs.
std::promise<void> appEnding;
// Set by the job as its last act.
std::atomic_bool jobEnded{false};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    {
        QCoreApplication app(argc, argv);
        QObject owner;
        DetachedJobs jobs(&owner);
        jobs.start([path](auto) {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                std::abort();
            // A blocking job still at work when the program ends: a slow reply, a large file.
            appEnding.get_future().wait();
            for (int i = 0; i < 20; ++i) {
                if (!witness.alive)
                    std::abort();
                out.write(QByteArray::number(i) + '\n');
                out.flush();
            }
            if (!witness.alive)
                std::abort();
            out.write("done\n");
            out.close();
            jobEnded = true;
        });
        qAddPostRoutine([] { appEnding.set_value(); });
        // The owner goes before the job ends: only the line to it is cut.
    }
    // The application object is gone: the job it waited for has ended.
    if (!jobEnded)
        return 3;
    std::printf("left main\n");
    return 0;
}

// A program that ends while a detached job is still at work: the job writes a line to the file
// named by argv[1] every few milliseconds, then "done", and checks on the way that what it uses
// of the process (a static object) is still there. The program starts the job and leaves main
// at once; it exits 0 when nothing was cut off, and aborts when the job found torn-down state.
#include "detachedjobs.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Stands for the process-wide state a job relies on (caches, libraries, codecs).
struct Witness
{
    std::atomic_bool alive{true};
    ~Witness() { alive = false; }
};
Witness witness;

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
            // A blocking job of some length: a slow reply, a large file.
            for (int i = 0; i < 20; ++i) {
                if (!witness.alive)
                    std::abort();
                out.write(QByteArray::number(i) + '\n');
                out.flush();
                QThread::msleep(20);
            }
            if (!witness.alive)
                std::abort();
            out.write("done\n");
        });
        // The owner goes before the job ends: only the line to it is cut.
    }
    std::printf("left main\n");
    return 0;
}

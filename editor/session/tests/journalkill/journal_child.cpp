// A scripted editing session for the journal's kill test: it continues an order being designed
// and edits its pages without end (drags, nudges, new texts, photo drops, undo, page turns) at a
// random pace from its seed, without ever saving. After every step that changed the pages it
// prints "state <msecs since the epoch> <digest>" on stdout, so that the test, which stops it
// with SIGKILL, knows what the pages held when.
//
//   session_journal_child DATA RUN PHOTO SCRATCH SEED INTERVAL_MS
#include "directeditordialogs.h"
#include "editsession.h"
#include "journaldigest.h"
#include "pageeditor.h"
#include "prompter.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

namespace {

class DefaultAnswers : public Prompter
{
public:
    bool showsWindows() const override { return false; }
    Answer ask(const QString &, const QString &, Buttons, Answer defaultAnswer) override { return defaultAnswer; }
};

const QSize kPage(500, 400);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    const QString data = args[1], run = args[2], photo = args[3], scratch = args[4];
    QRandomGenerator random(args[5].toUInt());
    DefaultAnswers answers;
    setPrompter(&answers);

    EditSession session(nullptr, args[6].toInt());
    session.setDataPath(data);
    int texts = 0;
    DirectEditorDialogs dialogs([&](CTextRecord &r, bool, const QPoint &) {
        r.textstr = QStringLiteral("第%1段文字").arg(++texts);
        r.specific = int(random.bounded(3));
        return true;
    });
    session.setEditorDialogs(&dialogs);
    if (!session.continueOrder(run, 1, QString()))
        return 3;
    PageEditor &editor = *session.pageEditor(EditSession::kLeftEditor);
    editor.setPageSize(kPage);
    const auto show = [&](int n) {
        session.setPosition({n, PageNavigation::LeftOnly});
        editor.loadPage(n);
    };
    show(1);
    session.setEditing(true);
    // What the page display window does for an undo step: its page is shown first, then built
    // anew from its records.
    QObject::connect(&session, &EditSession::showPageRequested, [&](int page) {
        if (editor.pageIndex() != page) {
            session.moveTo({page, PageNavigation::LeftOnly});
            editor.loadPage(page);
        }
    });
    QObject::connect(&session, &EditSession::pageRestored, [&](int page) {
        if (editor.pageIndex() == page)
            editor.reloadFromRecords();
    });

    QByteArray last;
    const auto report = [&] {
        const QByteArray digest = journaldigest::of(session.pages(), scratch);
        if (digest == last)
            return;
        last = digest;
        std::printf("state %lld %s\n", QDateTime::currentMSecsSinceEpoch(), digest.constData());
        std::fflush(stdout);
    };
    report();

    const auto somewhere = [&] {
        return QPoint(int(random.bounded(kPage.width())), int(random.bounded(kPage.height())));
    };
    QTimer steps;
    steps.setInterval(5);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        steps.setInterval(int(random.bounded(5, 40)));
        const int what = int(random.bounded(100));
        if (what < 35 && editor.layerCount() + editor.textCount() > 0) {
            // A drag of a layer or a text by its middle.
            QPoint from = somewhere();
            const int n = int(random.bounded(editor.layerCount() + editor.textCount()));
            if (n < editor.layerCount())
                from = editor.layerView(n)->box().center();
            else
                from = editor.textView(n - editor.layerCount())->box().center();
            const QPoint by(int(random.bounded(-40, 41)), int(random.bounded(-40, 41)));
            editor.leftPress(from);
            editor.pointerMove(from + by / 2);
            editor.pointerMove(from + by);
            editor.leftRelease(from + by);
        } else if (what < 45) {
            for (int i = int(random.bounded(1, 6)); i > 0; --i)
                editor.nudge(int(random.bounded(4)));
        } else if (what < 60) {
            editor.addOrEditText(somewhere());
        } else if (what < 75) {
            const QPoint p = somewhere();
            editor.drop(PageEditor::DropPhoto, photo, p, p);
        } else if (what < 80) {
            session.undo();
        } else if (what < 92) {
            const PageNavigation::Position at = session.position();
            const auto to = random.bounded(2) ? PageNavigation::next(at, session.pageCount(), false)
                                              : PageNavigation::previous(at, session.pageCount(), false);
            if (to) {
                session.moveTo(*to);
                editor.loadPage(to->current);
            }
        } else {
            const QPoint p = somewhere();
            editor.leftPress(p);
            editor.leftRelease(p);
        }
        report();
    });
    steps.start();
    return app.exec();
}

// Atrium's questions come up over its main window, modal to it, though the logic that asks them
// names no window: the update question, asked while the program is not in front.
#include "cmainframe.h"
#include "qtprompter.h"
#include "updatecheck.h"
#include "windowids.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(MainWindowQuestions, TheUpdateQuestionComesUpOverTheMainWindow)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString programDir = tmp.path() + "/";
    QFile f(programDir + "param.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[main]\r\nworkpath=" + tmp.path().toUtf8() + "/data/\r\n");
    f.close();

    QtPrompter prompter;
    setPrompter(&prompter);
    const auto restore = qScopeGuard([] { setPrompter(nullptr); });
    CMainFrame main(programDir, QSize(1920, 1080));
    main.resize(640, 480);
    main.show();
    main.activateWindow();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QWidget later; // a window that came up after the main window
    later.show();
    later.activateWindow();
    QApplication::setActiveWindow(&later);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&later));
    QApplication::setActiveWindow(nullptr); // the customer is in another program

    bool seen = false;
    QWidget *parent = nullptr;
    bool modal = false;
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen = true;
        parent = box->parentWidget();
        modal = box->isModal();
        text = box->text();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    poll.start(10);
    main.handleMessage(UM_UPDATE_FOUND);
    ASSERT_TRUE(seen);
    EXPECT_EQ(text, UpdateCheck::question());
    EXPECT_EQ(parent, &main);
    EXPECT_TRUE(modal);
}

} // namespace

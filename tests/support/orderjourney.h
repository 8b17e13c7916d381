#pragma once
// What the order journeys through the real windows share: the customer's answers to dialogs that
// come up by their names, the unfinished-order list's choice, the slow shop login clicked three
// times, the unfinished-uploads question answered late, and the shop's copies of the order files
// read back against what was designed. Header only, for window tests (the logic support library
// links no widgets).
#include "browserview.h"
#include "datadir.h"
#include "devshop.h"
#include "eventwait.h"
#include "orderinfofile.h"
#include "orderlogindlg.h"
#include "printphotolistfile.h"
#include "scripteduser.h"
#include "scriptwait.h"
#include "testfiles.h"
#include "unfinishedorderdlg.h"
#include "uploadshop.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace orderjourney {

// Answers modal dialogs as they come up, by their object names (the photo-print window's
// dialogs are its own classes: the window is what the customer sees). Each dialog once.
class NamedModals
{
public:
    using Act = std::function<void(QDialog *)>;
    explicit NamedModals(std::map<QString, Act> acts) : m_acts(std::move(acts))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dlg || dlg == m_last || !m_acts.count(dlg->objectName()))
                return;
            m_last = dlg;
            seen << dlg->objectName();
            m_acts[dlg->objectName()](dlg);
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    std::map<QString, Act> m_acts;
    QTimer m_timer;
    QDialog *m_last = nullptr;
};

inline QPushButton *buttonNamed(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The unfinished-order list's answer: its first order chosen and continued ("btn1").
inline void chooseFirst(CUnfinishedOrderDlg *dlg)
{
    dlg->list()->setCurrentItem(dlg->list()->topLevelItem(0));
    dlg->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
}

// The unfinished-order list's answer: the order `run` chosen and continued ("btn1").
inline std::function<void(CUnfinishedOrderDlg *)> chooseRun(const QString &run)
{
    return [run](CUnfinishedOrderDlg *dlg) {
        for (int i = 0; i < dlg->list()->topLevelItemCount(); ++i)
            if (dlg->list()->topLevelItem(i)->text(0) == run)
                dlg->list()->setCurrentItem(dlg->list()->topLevelItem(i));
        dlg->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    };
}

// The shop's login for an order while the shop is slow (set it so before): the customer clicks
// "submit", and twice more while the dialog waits for the shop; then, once the order page is
// shown, goes on to the order. `waited`: whether the dialog said it waited after the first click;
// `whileWaiting` runs then (a screenshot, say). Should a step fail, the dialog is ended, so that
// the test fails instead of waiting on it.
inline void loginThroughSlowShop(COrderLoginDlg *dlg, const DevShop &shop, bool *waited,
                                 const std::function<void()> &whileWaiting = {})
{
    struct EndOnFailure
    {
        QDialog *dlg;
        ~EndOnFailure()
        {
            if (::testing::Test::HasFatalFailure())
                dlg->done(QDialog::Rejected);
        }
    } end{dlg};
    const auto sent = [&] { return !shop.lastRequest(QStringLiteral("/zadadirud/webif/sendorder.asp")).isEmpty(); };
    // The first click where the button is when it is clicked: on a busy machine the dialog may
    // still be settling (and the button moving) when the page first shows it, and a click beside
    // the button submits nothing. Once the dialog waits, a further click is one the customer may
    // make anyway.
    QPoint submit;
    for (int tries = 0; tries < 5 && !dlg->waiting() && !sent(); ++tries) {
        submit = scriptwait::elementCentre(dlg->browser(), dlg, QStringLiteral("submit"));
        ASSERT_FALSE(submit.isNull());
        QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, {}, submit);
        uiwait::waitFor([&] { return dlg->waiting() || sent(); }, 8000);
    }
    ASSERT_TRUE(uiwait::waitFor(sent, 20000));
    *waited = dlg->waiting();
    if (whileWaiting)
        whileWaiting();
    QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, {}, submit);
    QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, {}, submit);
    ASSERT_TRUE(uiwait::waitFor([&] { return dlg->size() == QSize(750, 600) && !dlg->waiting(); }, 30000));
    ASSERT_TRUE(scriptwait::until(dlg->browser()->page(), QStringLiteral("!!document.getElementById('toorder')")));
    dlg->browser()->page()->runJavaScript(QStringLiteral("document.getElementById('toorder').click();"));
}

// The customer who leaves the unfinished-uploads question ("1002") open for `thinkMs` while the
// event loop runs, then gives the uploads up ("btn1010") and confirms that with Yes after
// `confirmMs`. `atQuestion` runs once the question is first seen, `atAnswer` just before the
// click. What the upload queue had sent the shop by then (since this was made) is noted.
class GiveUpUploadsLate
{
public:
    static constexpr int kQueuePeriodMs = 2000; // the queue's first tick after it is made

    GiveUpUploadsLate(const DevShop &shop, ScriptedPrompter &prompter, int thinkMs, int confirmMs,
                      std::function<void(QWidget *)> atQuestion = {}, std::function<void()> atAnswer = {})
        : m_since(uploadshop::lastSeq(shop))
    {
        QObject::connect(&m_customer, &QTimer::timeout, [=, this, &shop, &prompter] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("1002"))
                return;
            if (!m_open.isValid()) {
                m_open.start();
                if (atQuestion)
                    atQuestion(modal);
            }
            if (m_open.elapsed() < thinkMs)
                return;
            m_customer.stop();
            m_sentBeforeAnswer = uploadshop::queueRequests(shop, m_since);
            if (atAnswer)
                atAnswer();
            prompter.queueLate(Prompter::Yes, confirmMs);
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("btn1010")), Qt::LeftButton);
        });
        m_customer.start(20);
    }
    // The queue's requests before the answer; "<no answer>" while none was given.
    QStringList sentBeforeAnswer() const { return m_sentBeforeAnswer; }

private:
    qint64 m_since = 0;
    QStringList m_sentBeforeAnswer{QStringLiteral("<no answer>")};
    QElapsedTimer m_open;
    QTimer m_customer;
};

// The print photos as the shop or the editor has them against those designed, field by field.
inline void expectSamePrints(const QList<PrintPhotoEntry> &got, const QList<PrintPhotoEntry> &designed)
{
    ASSERT_EQ(got.size(), designed.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].srcfile, designed[i].srcfile) << i;
        EXPECT_EQ(got[i].productid, designed[i].productid) << i;
        EXPECT_EQ(got[i].SizeW, designed[i].SizeW) << i;
        EXPECT_EQ(got[i].SizeH, designed[i].SizeH) << i;
        EXPECT_EQ(got[i].number, designed[i].number) << i;
        EXPECT_EQ(got[i].operate, designed[i].operate) << i;
        EXPECT_EQ(got[i].angle, designed[i].angle) << i;
        EXPECT_EQ(got[i].rcDst, designed[i].rcDst) << i;
        EXPECT_EQ(got[i].uploadindex, designed[i].uploadindex) << i;
    }
}

// The shop's copies of the order files of the journeys' two orders against the editor's, field
// by field: the prints order `printRun` (PR01 with `designedPrints`) and the designed order
// `designedRun` (the calendar P03, 3 copies of 13 pages, and the album P01, 4 copies), both of
// the date folder `date` of the data folder `dir`.
inline void expectShopCopiesOfOrders(const DevShop &shop, const DataDir &dir, const QString &date,
                                     const QString &printRun, const QString &designedRun,
                                     const QList<PrintPhotoEntry> &designedPrints)
{
    for (const QString &run : {printRun, designedRun}) {
        SCOPED_TRACE(run.toStdString());
        const QString local = dir.orderFolder(date, run);
        const QString remote = date + u'\\' + run + u'\\';
        const QStringList files = QDir(local).entryList({QStringLiteral("*.spf")}, QDir::Files);
        ASSERT_TRUE(files.contains(QStringLiteral("orderinfo.spf")));
        for (const QString &name : files)
            EXPECT_EQ(readFile(uploadshop::served(shop, remote + name)), readFile(local + name)) << name.toStdString();
        const OrderInfo shopInfo =
            OrderInfoFile::read(uploadshop::served(shop, remote + QStringLiteral("orderinfo.spf")));
        if (run == printRun) {
            ASSERT_EQ(shopInfo.products.size(), 1u);
            EXPECT_EQ(shopInfo.products[0]->pcode, QStringLiteral("PR01"));
            expectSamePrints(PrintPhotoListFile::read(uploadshop::served(
                                 shop, remote + QStringLiteral("PR01_%1.spf").arg(shopInfo.products[0]->makeid))),
                             designedPrints);
        } else {
            ASSERT_EQ(shopInfo.products.size(), 2u);
            EXPECT_EQ(shopInfo.products[0]->pcode, QStringLiteral("P03"));
            EXPECT_EQ(shopInfo.products[0]->num, 3);
            EXPECT_EQ(shopInfo.products[0]->pagenum, 13);
            EXPECT_EQ(shopInfo.products[1]->pcode, QStringLiteral("P01"));
            EXPECT_EQ(shopInfo.products[1]->num, 4);
            EXPECT_EQ(shopInfo.products[1]->bvalue, 1);
        }
    }
}

} // namespace orderjourney

// A start after a crash, through the real editor frame against devshop: photos dropped on page 3
// of the single-page album reach the journal without a save; the program ends without a word (the
// journal is what a crash leaves behind); the next start's editor asks "上次编辑没有正常结束,要恢复
// 吗?". Yes shows the order again on page 3 with the photos; No keeps what was saved and removes
// the journal. LV_JOURNAL_SHOTS names a folder for screenshots of the question (the program's own
// message box) and of the restored page.
#include "editjournal.h"
#include "editsession.h"
#include "onmodal.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "producteditfile.h"
#include "profile.h"
#include "programsettings.h"
#include "qtprompter.h"
#include "scripteduser.h"
#include "shopframe.h"
#include "testphotos.h"
#include "windowids.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kRun = QStringLiteral("20190107000123");

class JournalRestoreTest : public ShopFrameTest
{
protected:
    void SetUp() override
    {
        ShopFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 2; ++i)
            m_photos << writePhoto(m_data.base() + QStringLiteral("/photos/p%1.jpg").arg(i), 1024, 768, quint32(i + 1));
    }
    // The frame as the next start makes it.
    void restart()
    {
        m_frame.reset();
        m_parent.show();
        m_frame = std::make_unique<CFrameMainWnd>();
        ProgramSettings settings;
        settings.programDir = m_data.base() + u'/';
        settings.workpath = m_data.data();
        settings.web = s_shop->host();
        settings.httpport = s_shop->httpPort();
        m_frame->SetSettings(settings);
        m_frame->SetDisplayRect(QRect(0, 0, 1280, 738));
        m_frame->init(&m_parent, [](unsigned, std::intptr_t, std::intptr_t) {});
    }
    // Photos on page 3, in the journal and not in the edit file; then the program's end leaves
    // the journal as a crash would.
    void editAndCrash()
    {
        m_parent.show();
        ASSERT_TRUE(m_frame->OpenAnProduct(QStringLiteral("P01"), kRun, 10, 8, QStringLiteral("T1001"),
                                           QStringLiteral("10寸单页相册"), QStringLiteral("1000"),
                                           QStringLiteral("album"), QString()));
        m_frame->handleMessage(MSG_NEXT_PAGE);
        m_frame->handleMessage(MSG_NEXT_PAGE);
        ASSERT_EQ(session()->position().current, 3);
        ASSERT_GT(m_frame->DropPhotos(m_photos), 0);
        m_journal = EditJournal::pathIn(session()->orderFolder());
        m_editFile = session()->productEditPath();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(m_journal); }, 10000));
        session()->journal()->waitForWrites();
        m_edited = journaled();
        ASSERT_NE(m_edited, saved());
        // What a crash leaves: the journal stays (a normal end removes it).
        const QString kept = m_journal + QStringLiteral(".kept");
        ASSERT_TRUE(QFile::copy(m_journal, kept));
        restart();
        ASSERT_FALSE(QFileInfo::exists(m_journal));
        ASSERT_TRUE(QFile::rename(kept, m_journal));
        Profile::forgetAll();
        m_user.prompter.asked.clear();
    }
    PageSnapshot journaled() const
    {
        auto p = ProductEditFile::restorePage(m_journal, 3);
        return p ? PageSnapshot::take(*p) : PageSnapshot();
    }
    PageSnapshot saved() const
    {
        auto p = ProductEditFile::restorePage(m_editFile, 3);
        return p ? PageSnapshot::take(*p) : PageSnapshot();
    }
    void shot(const char *name)
    {
        const QString dir = qEnvironmentVariable("LV_JOURNAL_SHOTS");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        if (QScreen *screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    ScopedUser m_user;
    QStringList m_photos;
    QString m_journal, m_editFile;
    PageSnapshot m_edited;
};

TEST_F(JournalRestoreTest, YesShowsTheOrderAgainOnThePageThatWasShownWithTheJournaledEdits)
{
    editAndCrash();
    if (HasFatalFailure())
        return;
    bool restored = false;
    if (qEnvironmentVariableIsSet("LV_JOURNAL_SHOTS")) {
        // The program's own message box, answered Yes.
        QtPrompter real;
        setPrompter(&real);
        QString text;
        OnModal<QMessageBox> answer([&](QMessageBox *box) {
            text = box->text();
            shot("restore-question");
            box->button(QMessageBox::Yes)->click();
        });
        restored = m_frame->RestoreLastEdit();
        setPrompter(&m_user.prompter);
        EXPECT_EQ(text, QStringLiteral("上次编辑没有正常结束,要恢复吗?"));
    } else {
        m_user.prompter.queue(Prompter::Yes);
        restored = m_frame->RestoreLastEdit();
        ASSERT_EQ(m_user.prompter.asked.size(), 1) << m_user.prompter.texts().join(u'\n').toStdString();
        EXPECT_EQ(m_user.prompter.asked[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(m_user.prompter.asked[0].text, QStringLiteral("上次编辑没有正常结束,要恢复吗?"));
        EXPECT_EQ(m_user.prompter.asked[0].buttons, Prompter::YesNo);
    }
    ASSERT_TRUE(restored);
    EXPECT_EQ(session()->runNumber(), kRun);
    EXPECT_TRUE(session()->isEditing());
    EXPECT_EQ(session()->position().current, 3);
    const PageEditor *shown = session()->pageEditor(EditSession::kLeftEditor);
    ASSERT_TRUE(shown->hasPage());
    EXPECT_EQ(shown->pageIndex(), 3);
    // The journaled edits are on the page and in the edit file; the journal is gone.
    EXPECT_EQ(saved(), m_edited);
    EXPECT_FALSE(QFileInfo::exists(m_journal));
    shot("restored-page-3");
}

TEST_F(JournalRestoreTest, NoKeepsWhatWasSavedAndRemovesTheJournal)
{
    editAndCrash();
    if (HasFatalFailure())
        return;
    const PageSnapshot before = saved();
    m_user.prompter.queue(Prompter::No);
    EXPECT_FALSE(m_frame->RestoreLastEdit());
    EXPECT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_journal));
    EXPECT_EQ(saved(), before);
    EXPECT_FALSE(session()->hasOrder() && !session()->basket().empty());
    // Asked once: the next start finds nothing to offer.
    EXPECT_FALSE(m_frame->RestoreLastEdit());
    EXPECT_EQ(m_user.prompter.asked.size(), 1);
}

} // namespace

// The journal of the live page edits, on devshop's single-page album: an edit reaches the
// journal beside the edit files without a save, an unchanged editor writes nothing, a later
// session restores the journaled pages on the page that was shown, and saving or giving up
// the edits removes the journal.
#include "devshoptest.h"
#include "directeditordialogs.h"
#include "directtemplatesource.h"
#include "editjournal.h"
#include "editsession.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "producteditfile.h"
#include "profile.h"
#include "scripteduser.h"
#include "shopproducts.h"
#include "tempdatadir.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr const char *kRun = "20190107000123";
const DownloadDelays kFast{1, 5, 1, 1, 1, 1, 10000};
const QSize kPage(500, 400);

class SessionJournalTest : public DevShopTest
{
public:
    void SetUp() override
    {
        DevShopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_data.isValid());
        m_session = newSession();
        ASSERT_EQ(m_session->openProduct(shopproducts::album(QString::fromLatin1(kRun))),
                  EditSession::OpenResult::Opened);
        ASSERT_TRUE(m_session->savePages() && m_session->saveOrderSummary());
        show(*m_session, 1);
        m_journal = EditJournal::pathIn(m_session->orderFolder());
    }

    std::unique_ptr<EditSession> newSession()
    {
        auto s = std::make_unique<EditSession>(nullptr, 20);
        s->setDataPath(m_data.data());
        s->setServer(ServerAddress(s_shop->host(), s_shop->httpPort()));
        s->setTemplateSource(&m_templates);
        s->setEditorDialogs(&m_dialogs);
        return s;
    }
    // The window's part: page `n` shown in the left editor.
    static void show(EditSession &s, int n)
    {
        PageEditor *e = s.pageEditor(EditSession::kLeftEditor);
        e->setPageSize(kPage);
        s.setPosition({n, PageNavigation::LeftOnly});
        e->loadPage(n);
        s.setEditing(true);
    }
    PageEditor &editor() { return *m_session->pageEditor(EditSession::kLeftEditor); }
    // Page `n` as its edit file gives it back (what a file can hold of it).
    PageSnapshot asSaved(const CPageRecord &page, int n)
    {
        const QString file = m_session->orderFolder() + QStringLiteral("asSaved.spf");
        EXPECT_TRUE(ProductEditFile::savePage(file, n, page));
        auto back = ProductEditFile::restorePage(file, n);
        return back ? PageSnapshot::take(*back) : PageSnapshot();
    }
    bool journalWritten()
    {
        return QTest::qWaitFor([&] { return QFileInfo::exists(m_journal); }, 5000);
    }

    TempDataDir m_data;
    ScopedUser m_user;
    DirectTemplateSource m_templates{kFast};
    int m_texts = 0;
    DirectEditorDialogs m_dialogs{[this](CTextRecord &r, bool, const QPoint &) {
                                      r.textstr = QStringLiteral("海边的一天 %1").arg(++m_texts);
                                      return true;
                                  },
                                  kFast};
    std::unique_ptr<EditSession> m_session;
    QString m_journal;
};

TEST_F(SessionJournalTest, EditReachesTheJournalWithoutASaveAndAnIdleEditorWritesNothing)
{
    EXPECT_EQ(m_session->journal()->interval(), 20);
    EXPECT_EQ(EditSession().journal()->interval(), 2000);
    const PageSnapshot saved = asSaved(*m_session->pages().page(1), 1);
    editor().addOrEditText(QPoint(150, 250));
    ASSERT_TRUE(journalWritten());
    m_session->journal()->waitForWrites();
    EXPECT_EQ(m_session->journal()->writeCount(), 1);
    // The edit file still holds the page as saved; the journal holds it as edited.
    auto inFile = ProductEditFile::restorePage(m_session->productEditPath(), 1);
    ASSERT_TRUE(inFile);
    EXPECT_EQ(PageSnapshot::take(*inFile), saved);
    auto journaled = ProductEditFile::restorePage(m_journal, 1);
    ASSERT_TRUE(journaled);
    ASSERT_EQ(journaled->textCount(), saved.texts.size() + 1);
    EXPECT_EQ(journaled->text(0)->textstr, QStringLiteral("海边的一天 1"));
    const std::optional<EditJournal::Entry> e = EditJournal::find(m_data.data());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->runNumber, QString::fromLatin1(kRun));
    EXPECT_EQ(e->pcode, QStringLiteral("P01"));
    EXPECT_EQ(e->pages, QList<int>({1}));

    // Nothing changed since: the tick writes nothing.
    EXPECT_FALSE(m_session->journal()->hasUnwritten());
    m_session->journal()->writeNow();
    m_session->journal()->waitForWrites();
    EXPECT_EQ(m_session->journal()->writeCount(), 1);
    // An undo step is a change.
    ASSERT_TRUE(m_session->undo());
    EXPECT_TRUE(m_session->journal()->hasUnwritten());
}

TEST_F(SessionJournalTest, AnotherSessionRestoresTheJournaledPagesOnThePageShown)
{
    // The edits of page 3, shown when the program ended without saving them.
    ASSERT_TRUE(m_session->moveTo({3, PageNavigation::LeftOnly}));
    editor().loadPage(3);
    editor().addOrEditText(QPoint(100, 100));
    editor().addOrEditText(QPoint(200, 300));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_session->journal()->writeCount() > 0 && !m_session->journal()->hasUnwritten(); }, 5000));
    const PageSnapshot edited = asSaved(*m_session->pages().page(3), 3);
    const PageSnapshot saved = asSaved(*ProductEditFile::restorePage(m_session->productEditPath(), 3), 3);
    ASSERT_NE(edited, saved);

    // A new session after the crash (the old one still holds its pages in memory only).
    auto after = newSession();
    const std::optional<EditJournal::Entry> e = EditJournal::find(m_data.data());
    ASSERT_TRUE(e);
    ASSERT_TRUE(after->restoreJournal(*e));
    EXPECT_TRUE(after->isEditing());
    EXPECT_EQ(after->position(), PageNavigation::Position({3, PageNavigation::LeftOnly}));
    EXPECT_EQ(after->currentPage(), 3);
    EXPECT_EQ(asSaved(*after->pages().page(3), 3), edited);
    // Restored is saved: the edit file holds it and the journal is gone.
    EXPECT_EQ(asSaved(*ProductEditFile::restorePage(after->productEditPath(), 3), 3), edited);
    EXPECT_FALSE(QFileInfo::exists(e->path));
}

TEST_F(SessionJournalTest, SavingOrGivingUpTheEditsRemovesTheJournal)
{
    editor().addOrEditText(QPoint(150, 250));
    ASSERT_TRUE(journalWritten());
    ASSERT_TRUE(m_session->savePages());
    EXPECT_FALSE(QFileInfo::exists(m_journal));

    // A page turn saves the shown page: its journal goes with it.
    editor().addOrEditText(QPoint(150, 250));
    ASSERT_TRUE(journalWritten());
    ASSERT_TRUE(m_session->moveTo({2, PageNavigation::LeftOnly}));
    EXPECT_FALSE(QFileInfo::exists(m_journal));

    // Leaving without keeping the edit.
    editor().loadPage(2);
    editor().addOrEditText(QPoint(150, 250));
    ASSERT_TRUE(journalWritten());
    m_user.prompter.queueLeave(LeaveChoice::Discard);
    ASSERT_TRUE(m_session->leave());
    EXPECT_FALSE(QFileInfo::exists(m_journal));
    EXPECT_FALSE(EditJournal::find(m_data.data()));
}

// A journal is outside input: one naming names that leave their folder, or no order, is not one.
TEST_F(SessionJournalTest, AJournalNamingNoPlainOrderIsIgnored)
{
    editor().addOrEditText(QPoint(150, 250));
    ASSERT_TRUE(journalWritten());
    for (const char *bad : {"../x", "", "a/b"}) {
        Profile::writeString(m_journal, QStringLiteral("journal"), QStringLiteral("pcode"), QString::fromLatin1(bad));
        EXPECT_FALSE(EditJournal::read(m_journal)) << bad;
    }
}

} // namespace

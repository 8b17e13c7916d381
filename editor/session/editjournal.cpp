#include "editjournal.h"

#include "datadir.h"
#include "editsession.h"
#include "numbers.h"
#include "orderinfofile.h"
#include "pageeditor.h"
#include "pagerecord.h"
#include "pagesnapshot.h"
#include "producteditfile.h"
#include "profile.h"
#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>

namespace {

const QString kSection = QStringLiteral("journal");
const QString kFileName = QStringLiteral("editjournal.spf");

} // namespace

EditJournal::EditJournal(EditSession *session, int intervalMs, QObject *parent)
    : QObject(parent), m_session(session), m_timer(new QTimer(this))
{
    m_writer.setMaxThreadCount(1);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &EditJournal::writeNow);
    m_timer->start();
}

EditJournal::~EditJournal()
{
    waitForWrites();
}

int EditJournal::interval() const
{
    return m_timer->interval();
}

QString EditJournal::pathIn(const QString &orderFolder)
{
    return orderFolder + kFileName;
}

namespace {

struct Journal
{
    QString path;
    std::vector<std::pair<int, std::unique_ptr<CPageRecord>>> pages;
    QString runNumber, pcode, makeid;
    int entry = 0;
    PageNavigation::Position position;
    // The order summary: without it the order could not be continued after a crash (a new order
    // has none before its first save), and the photo counter names the next backup.
    QString infoPath;
    ProductList basket;
    int photoNum = 0;
    QString memo;
};

// Written whole into a fresh file beside it, then renamed over it: the journal is the old one or
// the new one, never a mix (an edit file written again would also keep the sections of items
// deleted since).
bool writeJournal(const Journal &j)
{
    if (!j.infoPath.isEmpty() && !OrderInfoFile::save(j.infoPath, j.basket, j.photoNum, j.memo))
        return false;
    const QString fresh = j.path + QStringLiteral(".new");
    EditJournal::remove(fresh);
    QStringList shown;
    bool ok = true;
    {
        ProfileBatch batch;
        for (const auto &[n, page] : j.pages) {
            ok = ProductEditFile::savePage(fresh, n, *page) && ok;
            shown.append(QString::number(n));
        }
        Profile::writeString(fresh, kSection, QStringLiteral("runnumber"), j.runNumber);
        Profile::writeInt(fresh, kSection, QStringLiteral("entry"), j.entry);
        Profile::writeString(fresh, kSection, QStringLiteral("pcode"), j.pcode);
        Profile::writeString(fresh, kSection, QStringLiteral("makeid"), j.makeid);
        Profile::writeInt(fresh, kSection, QStringLiteral("current"), j.position.current);
        Profile::writeInt(fresh, kSection, QStringLiteral("mode"), j.position.mode);
        Profile::writeString(fresh, kSection, QStringLiteral("pages"), shown.join(u','));
        ok = batch.commit() && ok;
    }
    Profile::forget(fresh);
    Profile::forget(j.path);
    std::error_code error;
    if (ok)
        std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(j.path).toStdString(), error);
    if (!ok || error) {
        EditJournal::remove(fresh);
        return false;
    }
    return true;
}

} // namespace

void EditJournal::writeNow()
{
    if (m_failed.exchange(false))
        markChanged();
    if (!hasUnwritten())
        return;
    m_written = m_changes;
    EditSession &s = *m_session;
    if (!s.isEditing() || s.isPrintProduct() || !s.hasOrder() || s.productEditPath().isEmpty() ||
        !s.openProductRecord())
        return; // nothing live to keep
    auto j = std::make_shared<Journal>();
    j->path = pathIn(s.orderFolder());
    for (int id : {EditSession::kLeftEditor, EditSession::kRightEditor}) {
        const PageEditor *e = s.pageEditor(id);
        if (e && e->hasPage())
            j->pages.emplace_back(e->pageIndex(), PageSnapshot::copyPage(*e->page()));
    }
    j->runNumber = s.runNumber();
    j->entry = s.indexId();
    j->pcode = s.openProductRecord()->pcode;
    j->makeid = s.openProductRecord()->makeid;
    j->position = s.position();
    j->infoPath = s.orderInfoPath();
    for (const auto &p : s.basket())
        j->basket.push_back(std::make_unique<CProductRecord>(*p));
    j->photoNum = s.photoNum();
    j->memo = s.memo();
    m_path = j->path;
    m_writer.start([this, j] {
        if (writeJournal(*j))
            ++m_writeCount;
        else
            m_failed = true; // the previous journal stays; the next tick tries again
    });
}

void EditJournal::waitForWrites()
{
    m_writer.waitForDone();
}

void EditJournal::discard()
{
    waitForWrites();
    m_failed = false;
    m_written = m_changes;
    if (m_session->hasOrder())
        remove(pathIn(m_session->orderFolder()));
    if (!m_path.isEmpty())
        remove(m_path);
    m_path.clear();
}

bool EditJournal::remove(const QString &path)
{
    Profile::forget(path);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

std::optional<EditJournal::Entry> EditJournal::read(const QString &path)
{
    if (!QFileInfo(path).isFile() || !Profile::hasSection(path, kSection))
        return std::nullopt;
    Entry e;
    e.path = path;
    e.runNumber = Profile::readString(path, kSection, QStringLiteral("runnumber"));
    e.entry = Profile::readInt(path, kSection, QStringLiteral("entry"));
    e.pcode = Profile::readString(path, kSection, QStringLiteral("pcode"));
    e.makeid = Profile::readString(path, kSection, QStringLiteral("makeid"));
    e.position.current = Profile::readInt(path, kSection, QStringLiteral("current"), 1);
    e.position.mode = Profile::readInt(path, kSection, QStringLiteral("mode"), PageNavigation::LeftOnly);
    for (const QString &p :
         Profile::readString(path, kSection, QStringLiteral("pages")).split(u',', Qt::SkipEmptyParts)) {
        const int n = numbers::leadingInt(p);
        if (n > 0 && !e.pages.contains(n) && e.pages.size() < 2)
            e.pages.append(n);
    }
    // Names from the file become folder and file names: only plain ones are taken.
    if (!DataDir::isPlainName(e.runNumber) || !DataDir::isPlainName(e.pcode) || !DataDir::isPlainName(e.makeid) ||
        e.entry <= 0)
        return std::nullopt;
    return e;
}

std::optional<EditJournal::Entry> EditJournal::offerRestore(const QString &dataPath)
{
    std::optional<Entry> found = find(dataPath);
    if (!found)
        return std::nullopt;
    if (prompter().askYesNo(QStringLiteral("提示"), QStringLiteral("上次编辑没有正常结束,要恢复吗?"), Prompter::Yes))
        return found;
    remove(found->path);
    return std::nullopt;
}

std::optional<EditJournal::Entry> EditJournal::find(const QString &dataPath)
{
    if (dataPath.isEmpty())
        return std::nullopt;
    const QDir root(DataDir(dataPath).orderRoot());
    std::optional<Entry> found;
    QDateTime newest;
    for (const QString &date : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir day(root.filePath(date));
        for (const QString &run : day.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QFileInfo file(day.filePath(run) + u'/' + kFileName);
            if (!file.isFile())
                continue;
            std::optional<Entry> e = read(file.filePath());
            // A journal belongs to the order folder it lies in.
            if (!e || e->runNumber != run || DataDir::dateFolderFromRunNumber(run) != date)
                continue;
            if (!found || file.lastModified() > newest) {
                found = e;
                newest = file.lastModified();
            }
        }
    }
    return found;
}

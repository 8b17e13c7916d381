#include "editjournal.h"

#include "datadir.h"
#include "editsession.h"
#include "numbers.h"
#include "pageeditor.h"
#include "producteditfile.h"
#include "profile.h"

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
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (hasUnwritten())
            writeNow();
    });
    m_timer->start();
}

EditJournal::~EditJournal() = default;

int EditJournal::interval() const
{
    return m_timer->interval();
}

QString EditJournal::pathIn(const QString &orderFolder)
{
    return orderFolder + kFileName;
}

bool EditJournal::writeNow()
{
    if (!hasUnwritten())
        return true;
    const quint64 changes = m_changes;
    EditSession &s = *m_session;
    if (!s.isEditing() || s.isPrintProduct() || !s.hasOrder() || s.productEditPath().isEmpty() ||
        !s.openProductRecord()) {
        m_written = changes; // nothing live to keep
        return true;
    }
    // Written whole into a fresh file beside it, then renamed over it: the journal is the old
    // one or the new one, never a mix (an edit file written again would also keep the sections
    // of items deleted since).
    const QString path = pathIn(s.orderFolder());
    const QString fresh = path + QStringLiteral(".new");
    remove(fresh);
    QStringList shown;
    bool ok = true;
    {
        ProfileBatch batch;
        for (int id : {EditSession::kLeftEditor, EditSession::kRightEditor}) {
            const PageEditor *e = s.pageEditor(id);
            if (!e || !e->hasPage())
                continue;
            ok = ProductEditFile::savePage(fresh, e->pageIndex(), *e->page()) && ok;
            shown.append(QString::number(e->pageIndex()));
        }
        Profile::writeString(fresh, kSection, QStringLiteral("runnumber"), s.runNumber());
        Profile::writeInt(fresh, kSection, QStringLiteral("entry"), s.indexId());
        Profile::writeString(fresh, kSection, QStringLiteral("pcode"), s.openProductRecord()->pcode);
        Profile::writeString(fresh, kSection, QStringLiteral("makeid"), s.openProductRecord()->makeid);
        Profile::writeInt(fresh, kSection, QStringLiteral("current"), s.position().current);
        Profile::writeInt(fresh, kSection, QStringLiteral("mode"), s.position().mode);
        Profile::writeString(fresh, kSection, QStringLiteral("pages"), shown.join(u','));
        ok = batch.commit() && ok;
    }
    Profile::forget(fresh);
    Profile::forget(path);
    std::error_code error;
    if (ok)
        std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(path).toStdString(), error);
    if (!ok || error) {
        remove(fresh);
        return false; // the previous journal stays; the next tick tries again
    }
    m_path = path;
    m_written = changes;
    ++m_writeCount;
    return true;
}

void EditJournal::discard()
{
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

#include "photopanel.h"

#include "editsession.h"
#include "photofilecheck.h"
#include "picbutton.h"
#include "pickers.h"
#include "prompter.h"
#include "slimscrollbar.h"
#include "thumblist.h"

#include <QApplication>
#include <QFileInfo>

namespace {

CPicButton *textButton(int id, const QString &caption, const QRect &geometry, QWidget *parent)
{
    auto *b = new CPicButton(id, parent);
    b->setCaption(caption);
    b->setBackground(QColor(236, 236, 236));
    b->setGeometry(geometry);
    return b;
}

} // namespace

CPhotoPanel::CPhotoPanel(QWidget *parent, int workers)
    : QWidget(parent), m_open(textButton(kOpenCommand, QStringLiteral("打开照片"), QRect(10, 30, 60, 28), this)),
      m_clear(textButton(kClearCommand, QStringLiteral("清空照片"), QRect(10, 70, 60, 28), this)),
      // above the shop's two buttons, in the panel's free top corner
      m_autofill(textButton(kAutofillCommand, QStringLiteral("自动填充"), QRect(10, 2, 60, 25), this)),
      m_list(new CThumbList(this, kDropType, workers)), m_bar(new CSlimScrollBar(this))
{
    setObjectName(QStringLiteral("photoPanel"));
    m_list->setObjectName(QStringLiteral("photoList"));
    m_bar->setObjectName(QStringLiteral("photoScrollBar"));
    m_list->setScrollBar(m_bar);
    connect(m_open, &CPicButton::command, this, &CPhotoPanel::onCommand);
    connect(m_clear, &CPicButton::command, this, &CPhotoPanel::onCommand);
    connect(m_autofill, &CPicButton::command, this, &CPhotoPanel::onCommand);
    connect(m_list, &CThumbList::dropRequested, this, &CPhotoPanel::dropRequested);
}

QString CPhotoPanel::fileFilter()
{
    return QStringLiteral("图片文件(*.jpg);;(*.bmp)");
}

void CPhotoPanel::onCommand(int id)
{
    if (id == kOpenCommand)
        openPhotos();
    else if (id == kClearCommand)
        clearPhotos();
    else if (id == kAutofillCommand)
        emit autofillRequested(m_list->paths());
}

void CPhotoPanel::openPhotos()
{
    QStringList files = pickers().openFiles(QString(), QString(), fileFilter(), true);
    if (files.isEmpty())
        return;
    // A file that is no picture never enters the list, so it cannot be dropped on a frame.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList refused = photofilecheck::takeRefused(&files);
    QApplication::restoreOverrideCursor();
    if (!refused.isEmpty()) {
        prompter().inform(QStringLiteral("提示!"), photofilecheck::refusalMessage(refused));
        if (files.isEmpty())
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list's loader reads its own copy of the paths, so adding while it runs is safe; the
    // restart loads what is new along with whatever the last load had not reached.
    m_list->beginAdding();
    for (const QString &file : files)
        m_list->addPath(file);
    m_list->startLoading();
    QApplication::restoreOverrideCursor();
}

void CPhotoPanel::clearPhotos()
{
    m_list->clear();
}

void CPhotoPanel::setSession(EditSession *session)
{
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
}

void CPhotoPanel::listOrderPhotos()
{
    EditSession *s = m_session;
    if (!s)
        return;
    // From the first listing on, the panel follows the session's changes of order.
    connect(s, &EditSession::pagesChanged, this, &CPhotoPanel::listOrderPhotos, Qt::UniqueConnection);
    if (!s->hasOrder())
        return;
    const QString order = s->orderDate() + u'/' + s->runNumber();
    if (order == m_listedOrder || s->uploadList().empty())
        return;
    m_listedOrder = order;
    // The customer's own file where a frame of the open product still names it, else the copy the
    // order keeps.
    auto original = [s](const QString &backup) {
        for (int i = 1; i <= s->pages().pageCount(); ++i) {
            const CPageRecord *page = s->pages().page(i);
            for (const auto &l : page->layers)
                if (l->bkfile == backup && !l->photofile.isEmpty() && QFileInfo(l->photofile).isFile())
                    return l->photofile;
            if (page->background && page->background->bkfile == backup && !page->background->photofile.isEmpty() &&
                QFileInfo(page->background->photofile).isFile())
                return page->background->photofile;
        }
        return backup;
    };
    QStringList photos;
    for (const auto &r : s->uploadList()) {
        if (r->FileClass != 0 || r->bvalue != 1 || r->srcFile.isEmpty())
            continue;
        const QString path = original(r->srcFile);
        if (QFileInfo(path).isFile() && !photos.contains(path, Qt::CaseInsensitive))
            photos.append(path);
    }
    if (photos.isEmpty())
        return;
    m_list->beginAdding();
    for (const QString &p : std::as_const(photos))
        m_list->addPath(p);
    m_list->startLoading();
}

void CPhotoPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    listOrderPhotos();
}

void CPhotoPanel::resizeEvent(QResizeEvent *)
{
    // (71, 0)-(width - 20, height) and (width - 20, 0)-(width, height), right and bottom edges
    // excluded.
    m_list->setGeometry(kListLeft, 0, std::max(0, width() - kBarWidth - kListLeft), height());
    m_bar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
}

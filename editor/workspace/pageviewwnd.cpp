#include "pageviewwnd.h"

#include "editsession.h"
#include "outframewnd.h"
#include "pagecomposer.h"
#include "pageeditor.h"
#include "paths.h"
#include "photofilecheck.h"
#include "prompter.h"
#include "workeditwnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

CPageViewWnd::CPageViewWnd(QWidget *parent, int id) : QWidget(parent)
{
    setObjectName(QString::number(id));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::ClickFocus);

    m_left = new CWorkEditWnd(nullptr, kLeftWndId, this);
    m_right = new CWorkEditWnd(nullptr, kRightWndId, this);
    m_outFrame = new COutFrameWnd(this);
    layOut();
}

CPageViewWnd::~CPageViewWnd()
{
    watchKeys(false);
}

void CPageViewWnd::setProductSize(float width, float height)
{
    m_productWidth = width;
    m_productHeight = height;
}

void CPageViewWnd::layOut()
{
    m_layout = PageLayout::compute(size(), m_productWidth, m_productHeight, facingPages());
    m_leftShading = QImage();
    m_rightShading = QImage();
    if (facingPages() && !m_templateFolder.isEmpty()) {
        // Each shading image keeps its own width and is stretched to the page height.
        const int h = m_layout.left.height();
        auto load = [h](const QString &path) {
            QImage img(path);
            if (img.isNull() || h <= 0)
                return img;
            return img.scaled(img.width(), h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        m_leftShading = load(paths::resolveNoCase(m_templateFolder, QStringLiteral("left.bmp")));
        m_rightShading = load(paths::resolveNoCase(m_templateFolder, QStringLiteral("right.bmp")));
    }
    placeWindows();
}

void CPageViewWnd::placeWindows()
{
    const QRect left = m_layout.left.toQRect();
    const QRect right = m_layout.right.toQRect();
    const bool limited = !m_editRect.isEmpty() && (m_mode == 0 || m_mode == 1);
    // A page with an edit rectangle: the work edit window covers only that part of its page
    // rectangle, and the outer frame window shows the rest.
    m_left->setGeometry(limited && m_mode == 0 ? m_editRect.translated(left.topLeft()) : left);
    m_right->setGeometry(limited && m_mode == 1 ? m_editRect.translated(right.topLeft()) : right);
    m_outFrame->setGeometry(limited && m_mode == 1 ? right : left);
    m_outFrame->setEditRect(limited ? m_editRect : QRect());
}

void CPageViewWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize before = m_layout.left.toQRect().size();
    layOut();
    // The pages on show are shown again at the new size: their images and the window pixels of
    // their items follow the page rectangle. Their edits stay in the records; nothing is written.
    if (m_mode >= 0 && m_session && m_layout.left.toQRect().size() != before) {
        if (m_session->isDragging())
            return;
        for (CWorkEditWnd *w : {m_left, m_right})
            if (PageEditor *e = w->editor())
                e->keepEdits();
        showPages(m_mode);
    }
}

void CPageViewWnd::setSession(EditSession *session)
{
    m_session = session;
    for (CWorkEditWnd *w : {m_left, m_right}) {
        w->setSession(session);
        connectEditor(w->editor());
    }
    m_mode = -1;
    m_editRect = QRect();
}

void CPageViewWnd::setDialogs(EditorDialogs *dialogs)
{
    m_dialogs = dialogs;
    for (CWorkEditWnd *w : {m_left, m_right})
        if (PageEditor *e = w->editor())
            e->setDialogs(dialogs);
}

void CPageViewWnd::connectEditor(PageEditor *editor)
{
    if (!editor)
        return;
    editor->setDialogs(m_dialogs);
    connect(editor, &PageEditor::pressed, this, &CPageViewWnd::onPressed, Qt::UniqueConnection);
}

CWorkEditWnd *CPageViewWnd::workEditWnd(int id) const
{
    if (id == kLeftWndId)
        return m_left;
    if (id == kRightWndId)
        return m_right;
    return nullptr;
}

PageEditor *CPageViewWnd::editor(int id) const
{
    CWorkEditWnd *w = workEditWnd(id);
    return w ? w->editor() : nullptr;
}

void CPageViewWnd::onPressed(int id)
{
    // A press in one window ends the selection in the other.
    if (PageEditor *other = editor(id == kLeftWndId ? kRightWndId : kLeftWndId))
        other->clearSelection();
    setFocus(Qt::MouseFocusReason);
}

// --- showing pages ---

void CPageViewWnd::loadInto(CWorkEditWnd *wnd, int page, bool leftPage)
{
    PageEditor *e = wnd->editor();
    if (!e)
        return;
    const PixRect &rect = leftPage ? m_layout.left : m_layout.right;
    e->setPageSize(QSize(rect.width(), rect.height()));
    if (facingPages())
        e->setSpread(SpreadDecoration{m_layout.marginBand, leftPage, leftPage ? m_leftShading : m_rightShading});
    else
        e->clearSpread();
    if (m_session->pages().page(page))
        e->loadPage(page);
    else
        e->clear();
    wnd->setVisible(e->hasPage());
    wnd->update();
}

void CPageViewWnd::showPages(int mode)
{
    if (!m_session || !m_left->editor())
        return;
    const int current = m_session->currentPage();
    m_mode = mode == 0 || mode == 1 ? mode : 2;
    m_editRect = QRect();
    switch (m_mode) {
    case 0:
        m_right->hide();
        loadInto(m_left, current, true);
        break;
    case 1:
        m_left->hide();
        loadInto(m_right, current, false);
        break;
    default:
        loadInto(m_left, current, true);
        loadInto(m_right, current + 1, false);
        break;
    }
    // A page shown alone may limit its editing to its edit rectangle; two facing pages never do.
    PageEditor *alone = m_mode == 0 ? m_left->editor() : m_mode == 1 ? m_right->editor() : nullptr;
    if (alone && alone->hasPage()) {
        const QRect r = alone->editRectOnPage();
        if (r.height() > 0)
            m_editRect = r;
    }
    placeWindows();
    if (!m_editRect.isEmpty()) {
        // on a dense screen the page picture around the rectangle is decoded at device pixels
        QImage picture;
        const qreal ratio = devicePixelRatioF();
        if (ratio > 1.0) {
            const QSize size = alone->pageSize();
            picture = CPageComposer::backgroundImage(
                *alone->page(), QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)), alone->pageIndex());
            picture.setDevicePixelRatio(ratio);
        }
        m_outFrame->setPicture(picture.isNull() ? alone->background() : picture);
        m_outFrame->show();
    } else {
        m_outFrame->hide();
    }
}

void CPageViewWnd::releaseAll()
{
    // The editors' pages are the session's: it saves or lets them go with its own steps.
    for (CWorkEditWnd *w : {m_left, m_right})
        w->hide();
    m_outFrame->hide();
    m_outFrame->setPicture(QImage());
    m_mode = -1;
    m_editRect = QRect();
    placeWindows();
}

// --- commands, drops ---

void CPageViewWnd::command(unsigned cmd)
{
    for (CWorkEditWnd *w : {m_left, m_right}) {
        PageEditor *e = w->editor();
        if (!e || !e->isActive())
            continue;
        switch (cmd) {
        case CmdText:
            e->addOrEditText(QPoint(0, 0));
            break;
        case CmdCopy:
            e->copyLayer();
            break;
        case CmdDelete:
            e->deleteItem();
            break;
        case CmdZoomIn:
            e->zoomIn();
            break;
        case CmdZoomOut:
            e->zoomOut();
            break;
        case CmdTurnLeft:
            e->turnLeft();
            break;
        case CmdTurnRight:
            e->turnRight();
            break;
        case CmdRestoreBackground:
            e->restoreBackground();
            break;
        default:
            return;
        }
    }
}

bool CPageViewWnd::dropItem(const QPoint &cornerGlobal, const QPoint &releaseGlobal, int type, const QString &path)
{
    // The thumbnail's top-left corner decides the page, not the pointer.
    const QPoint corner = mapFromGlobal(cornerGlobal);
    CWorkEditWnd *target = nullptr;
    if (m_layout.left.toQRect().contains(corner) && !m_left->isHidden())
        target = m_left;
    else if (facingPages() && m_layout.right.toQRect().contains(corner) && !m_right->isHidden())
        target = m_right;
    PageEditor *e = target ? target->editor() : nullptr;
    if (!e || !e->hasPage())
        return false;
    // A photo or page picture that does not decode is refused before any question about it, and
    // is never backed up or recorded.
    if ((type == PageEditor::DropPhoto || type == PageEditor::DropPagePicture) && !photofilecheck::isPhoto(path)) {
        prompter().inform(QStringLiteral("提示!"), photofilecheck::refusalMessage({path}));
        return true;
    }
    e->drop(type, path, target->mapFromGlobal(cornerGlobal), target->mapFromGlobal(releaseGlobal));
    return true;
}

// --- keys ---

void CPageViewWnd::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchKeys(true);
}

void CPageViewWnd::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    watchKeys(false);
}

void CPageViewWnd::watchKeys(bool on)
{
    if (on == m_watchingKeys || !qApp)
        return;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_watchingKeys = on;
}

bool CPageViewWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return false;
    // The page keys are seen once, at the widget the key is first given to (the focus widget of
    // the editor's top-level window, or that window itself); what the key then bubbles through
    // is the same key again.
    auto *target = static_cast<QWidget *>(watched);
    QWidget *top = window();
    if (target->window() != top)
        return false;
    QWidget *first = top->focusWidget() ? top->focusWidget() : top;
    if (target != first || QApplication::activeModalWidget())
        return false;
    // Arrows and Enter belong to a field the customer types in.
    if (target->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return handleKey(static_cast<const QKeyEvent *>(event));
}

bool CPageViewWnd::handleKey(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::Undo)) {
        emit undoRequested();
        return true;
    }
    if (key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
        key->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
        emit redoRequested();
        return true;
    }
    int direction = -1;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageDown:
        emit navigate(MSG_NEXT_PAGE);
        break;
    case Qt::Key_PageUp:
        emit navigate(MSG_PREVIOUS_PAGE);
        break;
    case Qt::Key_Left:
        direction = 0;
        break;
    case Qt::Key_Up:
        direction = 1;
        break;
    case Qt::Key_Right:
        direction = 2;
        break;
    case Qt::Key_Down:
        direction = 3;
        break;
    case Qt::Key_F8:
    case Qt::Key_F9:
        return false; // taken in, no action
    default:
        return false;
    }
    if (direction >= 0) {
        for (CWorkEditWnd *w : {m_right, m_left}) {
            PageEditor *e = w->editor();
            if (e && e->isActive())
                e->nudge(direction);
        }
    }
    // The key goes on as usual, except to a focused button, which would act on it a second time
    // (Enter clicks it, an arrow moves the focus away).
    QWidget *focus = window()->focusWidget();
    return focus && qobject_cast<QAbstractButton *>(focus);
}

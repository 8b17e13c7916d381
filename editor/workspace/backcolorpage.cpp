#include "backcolorpage.h"

#include "librarycatalog.h"
#include "libraryfetcher.h"
#include "photofilecheck.h"
#include "picbutton.h"
#include "pickers.h"
#include "prompter.h"
#include "slimscrollbar.h"
#include "thumblist.h"

#include <QApplication>

namespace {

const QColor kButtonColor(236, 236, 236);
const QColor kShownButtonColor(200, 208, 208);

// Takes the right and bottom as edges and turns them into the size QRect wants: edges(2, 23, 102,
// 48) is 100 wide and 25 high.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// A button with its caption (one line, or two when `second` is given) and tool tip.
CPicButton *makeButton(QWidget *parent, int id, const QRect &geometry, const QString &tip, const QString &caption,
                       const QString &second = {})
{
    auto *b = new CPicButton(id, parent);
    // The command id doubles as the object name, so findChild can locate button 1815 under "1815".
    b->setObjectName(QString::number(id));
    b->setCaption(caption, second);
    b->setCaptionFont(11);
    b->setBackground(kButtonColor);
    b->setToolTip(tip);
    b->setGeometry(geometry);
    return b;
}

} // namespace

// The page is the parent of every widget and of the fetcher, so Qt deletes them and the destructor
// has nothing to do. Both add buttons get the same rectangle, which works because showList lets at
// most one of them be visible.
CBackColorPage::CBackColorPage(QWidget *parent)
    : QWidget(parent), m_showPagePictures(makeButton(this, kShowPagePicturesCommand, edges(2, 23, 102, 48),
                                                     QStringLiteral("显示自设计版图库"), QStringLiteral("自设计版图"))),
      m_showGradients(makeButton(this, kShowGradientsCommand, edges(2, 53, 102, 78), QStringLiteral("显示渐变色底版库"),
                                 QStringLiteral("渐变色底版"))),
      m_showColors(makeButton(this, kShowColorsCommand, edges(2, 83, 102, 108), QStringLiteral("显示纯色底版库"),
                              QStringLiteral("纯色底版"))),
      m_addPagePictures(makeButton(this, kAddPagePicturesCommand, edges(103, 51, 155, 79),
                                   QStringLiteral("打开追加自设计版图"), QStringLiteral("追加"),
                                   QStringLiteral("自设计版图"))),
      m_addColor(makeButton(this, kAddColorCommand, edges(103, 51, 155, 79), QStringLiteral("添加新的纯色底"),
                            QStringLiteral("添加"), QStringLiteral("新的纯色"))),
      m_pagePictures(new CThumbList(this, LibraryCatalog::kDropPagePicture)),
      m_gradients(new CThumbList(this, LibraryCatalog::kDropGradient)),
      m_colors(new CThumbList(this, LibraryCatalog::kDropColor)), m_bar(new CSlimScrollBar(this)),
      m_fetcher(new LibraryFetcher(LibraryKind::Gradient, this))
{
    setObjectName(QStringLiteral("backColorPage"));
    m_pagePictures->setObjectName(QStringLiteral("pagePictureList"));
    m_gradients->setObjectName(QStringLiteral("gradientList"));
    m_colors->setObjectName(QStringLiteral("colorList"));
    m_bar->setObjectName(QStringLiteral("backColorScrollBar"));
    // One slot serves all five buttons; the id carried by the signal tells them apart.
    for (CPicButton *b : {m_showPagePictures, m_showGradients, m_showColors, m_addPagePictures, m_addColor})
        connect(b, &CPicButton::command, this, &CBackColorPage::runCommand);
    for (CThumbList *l : {m_pagePictures, m_gradients, m_colors})
        connect(l, &CThumbList::dropRequested, this, &CBackColorPage::dropRequested);

    // Empties the list at the start of a load, so the paths that thumbnailReady adds do not land
    // behind entries left by an earlier one.
    connect(m_fetcher, &LibraryFetcher::itemsRead, this, [this](const QString &, const QList<LibraryItem> &) {
        m_gradients->clear();
        m_gradients->beginAdding();
    });
    // Each gradient is shown as soon as it is local, the first ones before the rest are fetched.
    connect(m_fetcher, &LibraryFetcher::thumbnailReady, this, [this](int, const QString &path, bool) {
        m_gradients->addPath(path);
        m_gradients->startLoading();
    });
    // The signal carries the list's own count, not a figure from the load result.
    connect(m_fetcher, &LibraryFetcher::finished, this,
            [this](const LibraryLoad &) { emit gradientsLoaded(m_gradients->count()); });

    // Nothing is filled before the page is first shown; until then the gradient list is the one
    // laid out, without its loader.
    m_pagePictures->hide();
    // Qt shows children together with their parent unless they were hidden explicitly, so these
    // calls keep the widgets out of sight when the page appears.
    m_colors->hide();
    m_addPagePictures->hide();
    m_addColor->hide();
    // Agrees with the initial value of m_shown, so the bar, the highlighted button and shownList()
    // match before showList has run.
    m_gradients->setScrollBar(m_bar);
    m_showGradients->setBackground(kShownButtonColor);
}

CBackColorPage::~CBackColorPage() = default;

QString CBackColorPage::pagePictureCaption()
{
    return QStringLiteral("请选择要导入的自设计模本文件,仅支持jpg格式!");
}

QString CBackColorPage::pagePictureFilter()
{
    return QStringLiteral("图片文件(*.jpg);;(*.bmp)");
}

// The directory is kept here for the solid colours and passed to the fetcher for the gradients.
// Lists that already hold items keep them and are not read again.
void CBackColorPage::setDataDir(const DataDir &dataDir)
{
    m_dataDir = dataDir;
    m_fetcher->setDataDir(dataDir);
    // A gradient list shown empty for want of a data directory is filled now.
    if (m_everShown && m_shown == List::Gradients && isVisible())
        fetchGradients();
}

void CBackColorPage::setServer(const ServerAddress &server)
{
    m_fetcher->setServer(server.host(), server.port());
    // Tries again with the new address; fetchGradients ignores the call if gradients are already
    // listed or a load is running.
    if (m_everShown && m_shown == List::Gradients && isVisible())
        fetchGradients();
}

CThumbList *CBackColorPage::list(List list) const
{
    switch (list) {
    case List::PagePictures:
        return m_pagePictures;
    case List::Gradients:
        return m_gradients;
    case List::Colors:
        return m_colors;
    }
    return nullptr;
}

CPicButton *CBackColorPage::button(int command) const
{
    switch (command) {
    case kShowPagePicturesCommand:
        return m_showPagePictures;
    case kShowGradientsCommand:
        return m_showGradients;
    case kShowColorsCommand:
        return m_showColors;
    case kAddPagePicturesCommand:
        return m_addPagePictures;
    case kAddColorCommand:
        return m_addColor;
    default:
        return nullptr;
    }
}

void CBackColorPage::runCommand(int id)
{
    switch (id) {
    case kShowPagePicturesCommand:
        showList(List::PagePictures);
        break;
    case kShowGradientsCommand:
        showList(List::Gradients);
        break;
    case kShowColorsCommand:
        showList(List::Colors);
        break;
    case kAddPagePicturesCommand:
        addPagePictures();
        break;
    case kAddColorCommand:
        addColor();
        break;
    default:
        break;
    }
}

void CBackColorPage::showList(List which)
{
    m_everShown = true;
    m_shown = which;
    CThumbList *shown = list(which);
    for (CThumbList *l : {m_pagePictures, m_gradients, m_colors}) {
        if (l != shown) {
            // The other lists let go of the bar before it gets a new range and position, since
            // those values belong to the shown list alone.
            l->setScrollBar(nullptr);
            l->hide();
        }
    }
    // The bar takes the shown list's range and first row before it is handed over, so the list
    // keeps where it was scrolled to.
    m_bar->setRange(shown->rows() - CThumbList::kShownRows);
    m_bar->setPosition(shown->firstRow());
    shown->setScrollBar(m_bar);
    shown->show();
    // Gradients have no add button, so both are hidden for that list.
    m_addPagePictures->setVisible(which == List::PagePictures);
    m_addColor->setVisible(which == List::Colors);
    m_showPagePictures->setBackground(which == List::PagePictures ? kShownButtonColor : kButtonColor);
    m_showGradients->setBackground(which == List::Gradients ? kShownButtonColor : kButtonColor);
    m_showColors->setBackground(which == List::Colors ? kShownButtonColor : kButtonColor);

    // A filled list is just shown again. Page pictures are asked for while their list is empty:
    // after a cancelled file dialog, the next click on the button opens it again.
    if (shown->count() > 0)
        return;
    switch (which) {
    case List::PagePictures:
        addPagePictures();
        break;
    case List::Gradients:
        fetchGradients();
        break;
    case List::Colors:
        // Paths are added between beginAdding and startLoading; the two add methods keep the same
        // order.
        m_colors->beginAdding();
        for (const QString &file : LibraryCatalog::solidColorFiles(m_dataDir))
            m_colors->addPath(file);
        m_colors->startLoading();
        break;
    }
}

// Called from showList and both setters, so calls can follow each other closely; the two tests
// turn the extra ones into no-ops. Results come back through the signals connected in the
// constructor.
void CBackColorPage::fetchGradients()
{
    // An empty list is fetched again each time it is shown; a loader already running fills it.
    if (m_gradients->count() == 0 && !m_fetcher->isBusy())
        m_fetcher->start(QString());
}

void CBackColorPage::addPagePictures()
{
    QStringList files = pickers().openFiles(pagePictureCaption(), QString(), pagePictureFilter(), true);
    if (files.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A file that is no picture would replace a page with nothing: it is named and not listed.
    const QStringList refused = photofilecheck::takeRefused(&files);
    if (!refused.isEmpty()) {
        QApplication::restoreOverrideCursor();
        prompter().inform(QStringLiteral("提示!"), photofilecheck::refusalMessage(refused));
        if (files.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_pagePictures->beginAdding();
    for (const QString &file : files)
        m_pagePictures->addPath(file);
    m_pagePictures->startLoading();
    QApplication::restoreOverrideCursor();
}

void CBackColorPage::addColor()
{
    const std::optional<LibraryCatalog::SolidColor> made = LibraryCatalog::addSolidColor(m_dataDir);
    if (!made || made->outcome != LibraryCatalog::SolidColor::Created)
        return;
    m_colors->beginAdding();
    m_colors->addPath(made->path);
    m_colors->startLoading();
}

// Qt sends this each time the page is shown. A caller that ran showList before the first show has
// already set m_everShown, so its choice is kept.
void CBackColorPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_everShown)
        showList(List::Gradients);
}

void CBackColorPage::resizeEvent(QResizeEvent *)
{
    // (160, 0)-(width - 20, height) for the lists, (width - 20, 0)-(width, height) for the bar.
    const int w = width(), h = height();
    // At width 400 the lists start at 160 and are 220 wide, and the bar starts at 380. At width
    // 100 the left edge drops to 100 and the list width is held at 0 instead of going to -20.
    const int left = std::min(kListLeft, w);
    const QRect listRect(left, 0, std::max(0, w - kBarWidth - left), h);
    // Hidden lists are sized as well, so showList can switch without laying anything out.
    for (CThumbList *l : {m_pagePictures, m_gradients, m_colors})
        l->setGeometry(listRect);
    m_bar->setGeometry(std::max(left, w - kBarWidth), 0, kBarWidth, h);
}

#include "cordermanagedlg.h"

#include "browserview.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kLeftWidth = 560; // memo, list and buttons; the help page takes the rest
constexpr int kMemoTop = 2;
constexpr int kMemoHeight = 36;
constexpr int kListTop = kMemoTop + kMemoHeight + 4;
constexpr int kListWidth = 440;
constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 28;

} // namespace

COrderManageDlg::COrderManageDlg(QWidget *parent)
    : QWidget(parent), m_memoLabel(new QLabel(QStringLiteral("用户订单备注如下:"), this)),
      m_memo(new QPlainTextEdit(this)), m_changeMemo(new QPushButton(QStringLiteral("修改备注"), this)),
      m_editedNote(new QLabel(QStringLiteral("(本次订制编辑了如下产品)"), this)), m_list(new QTreeWidget(this)),
      m_edit(new QPushButton(QStringLiteral("编辑选中的产品"), this)),
      m_delete(new QPushButton(QStringLiteral("删除选中的产品"), this))
{
    setObjectName(QStringLiteral("6108"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);

    m_memo->setObjectName(QStringLiteral("edit6054"));
    m_memo->setReadOnly(true);
    m_changeMemo->hide();
    m_editedNote->hide();

    m_list->setObjectName(QStringLiteral("list6037"));
    m_list->setFont(QFont(QStringLiteral("宋体"), 12));
    m_list->setHeaderLabels({QStringLiteral("产品名称"), QStringLiteral("数量"), QStringLiteral("序号"),
                             QStringLiteral("状态"), QStringLiteral("模板编号")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setSectionsMovable(false);
    const int widths[] = {150, 50, 50, 90, 90};
    for (int c = 0; c < 5; ++c)
        m_list->setColumnWidth(c, widths[c]);

    m_edit->setObjectName(QStringLiteral("6062"));
    m_delete->setObjectName(QStringLiteral("6064"));
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (const int index = selectedBasketIndex(); index >= 0)
            emit editRequested(index);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (const int index = selectedBasketIndex(); index >= 0)
            emit deleteRequested(index);
    });
    layoutPage();
}

COrderManageDlg::~COrderManageDlg() = default;

QString COrderManageDlg::stateText(bool editing)
{
    return editing ? QStringLiteral("正在编辑") : QStringLiteral("编辑完成");
}

void COrderManageDlg::setMemo(const QString &memo)
{
    m_memo->setPlainText(memo);
}

QString COrderManageDlg::memo() const
{
    return m_memo->toPlainText();
}

void COrderManageDlg::setRows(const QList<Row> &rows)
{
    m_rows = rows;
    m_list->clear();
    for (const Row &row : rows) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(NameColumn, row.name);
        item->setText(NumColumn, QString::number(row.num));
        item->setText(IndexColumn, QString::number(row.basketIndex));
        item->setText(StateColumn, stateText(row.editing));
        item->setText(TpidColumn, row.tpid);
        item->setData(NameColumn, Qt::UserRole, row.basketIndex);
    }
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
}

void COrderManageDlg::removeRow(int basketIndex)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(NameColumn, Qt::UserRole).toInt() != basketIndex)
            continue;
        // The selection does not move on to the next row: a second click deletes nothing.
        const bool wasSelected = item->isSelected();
        delete m_list->takeTopLevelItem(i);
        if (wasSelected) {
            m_list->setCurrentItem(nullptr);
            m_list->clearSelection();
        }
        break;
    }
    m_rows.removeIf([basketIndex](const Row &r) { return r.basketIndex == basketIndex; });
}

int COrderManageDlg::selectedBasketIndex() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->data(NameColumn, Qt::UserRole).toInt();
}

void COrderManageDlg::selectBasketIndex(int basketIndex)
{
    m_list->clearSelection();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(NameColumn, Qt::UserRole).toInt() == basketIndex) {
            m_list->setCurrentItem(item);
            item->setSelected(true);
            return;
        }
    }
}

void COrderManageDlg::setServer(const ServerAddress &server)
{
    m_server = server;
    if (m_browser && isVisible())
        loadHelpPage();
}

void COrderManageDlg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_browser) {
        m_browser = new BrowserView(this);
        m_browser->setObjectName(QStringLiteral("6065"));
        layoutPage();
        m_browser->show();
    }
    loadHelpPage();
}

void COrderManageDlg::loadHelpPage()
{
    if (!m_browser || !m_server.isValid())
        return;
    const QString url = m_server.url(QString::fromLatin1(kHelpPath));
    if (url == m_loadedPage)
        return;
    m_loadedPage = url;
    m_browser->Navigate(url);
}

void COrderManageDlg::resizeEvent(QResizeEvent *)
{
    layoutPage();
}

void COrderManageDlg::layoutPage()
{
    const int w = width(), h = height();
    m_memoLabel->setGeometry(5, kMemoTop, 110, 20);
    m_memo->setGeometry(115, kMemoTop, kListWidth - 110, kMemoHeight);
    m_changeMemo->setGeometry(kListWidth + 10, kMemoTop, kButtonWidth, kButtonHeight);
    m_editedNote->setGeometry(5, kMemoTop + 20, 110, 16);
    m_list->setGeometry(5, kListTop, kListWidth, std::max(0, h - kListTop - 2));
    m_edit->setGeometry(kListWidth + 10, kListTop, kButtonWidth, kButtonHeight);
    m_delete->setGeometry(kListWidth + 10, kListTop + kButtonHeight + 6, kButtonWidth, kButtonHeight);
    if (m_browser)
        m_browser->setGeometry(kLeftWidth, 0, std::max(0, w - kLeftWidth), h);
}

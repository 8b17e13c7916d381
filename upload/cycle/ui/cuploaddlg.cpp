#include "cuploaddlg.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

// The dialog's layout is given in dialog units of its font; two pixels each way.
QRect units(int x, int y, int w, int h)
{
    return QRect(x * 2, y * 2, w * 2, h * 2);
}

QFont dialogFont(int pixelSize, int weight = QFont::Normal)
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QString amountText(qint64 done, qint64 total)
{
    return QString::asprintf("完成:%.3fKB/%.3fKB", double(done) / 1000.0, double(total) / 1000.0);
}

constexpr int kMemoLength = 250;

} // namespace

CUpLoadDlg::CUpLoadDlg(const UploadDelays &delays)
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_cycle(new PhotoUploadCycle(delays, this))
{
    setObjectName(QStringLiteral("6014"));
    setFont(dialogFont(12));
    buildControls();
    connect(m_cycle, &PhotoUploadCycle::channelChanged, this, &CUpLoadDlg::showChannel);
    connect(m_cycle, &PhotoUploadCycle::displayChanged, this, &CUpLoadDlg::showDisplay);
    connect(m_cycle, &PhotoUploadCycle::textsCleared, this, &CUpLoadDlg::clearTexts);
    // The order step gave its files back (its wait was cancelled, or the login was not done):
    // the large view it opened is not left over the page.
    connect(m_cycle, &PhotoUploadCycle::orderFilesDropped, this, [this] {
        if (m_large)
            openSmallView();
    });
    showView();
}

CUpLoadDlg::~CUpLoadDlg() = default;

void CUpLoadDlg::buildControls()
{
    auto edit = [this](int id, const QRect &r, int length) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edit%1").arg(id));
        e->setReadOnly(true);
        e->setMaxLength(length);
        e->setGeometry(r);
        return e;
    };
    auto bar = [this](int id, const QRect &r) {
        auto *b = new QProgressBar(this);
        b->setObjectName(QStringLiteral("bar%1").arg(id));
        b->setTextVisible(false);
        b->setRange(0, 1);
        b->setValue(0);
        b->setGeometry(r);
        return b;
    };
    auto *label = new QLabel(QStringLiteral("流水号:"), this);
    label->setObjectName(QStringLiteral("label6027"));
    label->setGeometry(units(7, 4, 33, 9));
    m_run = edit(6030, units(73, 3, 147, 12), 20);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("edit6029"));
    m_memo->setReadOnly(true);
    m_memo->setGeometry(units(6, 19, 214, 36));
    m_details = new QPushButton(QStringLiteral("传送详情"), this);
    m_details->setObjectName(QStringLiteral("6059"));
    m_details->setGeometry(units(0, 22, 34, 22));
    m_details->setAutoDefault(false);
    connect(m_details, &QPushButton::clicked, this, &CUpLoadDlg::openLargeView);
    m_state = edit(6020, units(6, 58, 214, 12), 200);
    m_bar = bar(6023, units(6, 72, 214, 9));
    m_name = edit(6021, units(6, 83, 105, 12), 260);
    m_amount = edit(6022, units(111, 83, 109, 12), 100);
    // The second channel carries no transfers: its controls stay hidden.
    m_bar1 = bar(6026, units(0, 100, 214, 9));
    m_name1 = edit(6024, units(120, 108, 105, 12), 260);
    m_amount1 = edit(6025, units(116, 108, 109, 12), 100);
    m_speed = new QLabel(QStringLiteral("上传状态提示!"), this);
    m_speed->setObjectName(QStringLiteral("label6041"));
    m_speed->setGeometry(units(0, 112, 214, 9));
    m_hide = new QPushButton(QStringLiteral("隐  藏"), this);
    m_hide->setObjectName(QStringLiteral("1"));
    m_hide->setGeometry(units(170, 96, 50, 25));
    m_hide->setAutoDefault(false);
    connect(m_hide, &QPushButton::clicked, this, &CUpLoadDlg::openSmallView);
    m_largeControls = {label, m_run, m_memo, m_state, m_hide};
    for (QWidget *w : {static_cast<QWidget *>(m_bar1), static_cast<QWidget *>(m_name1),
                       static_cast<QWidget *>(m_amount1), static_cast<QWidget *>(m_speed)})
        w->hide();
}

void CUpLoadDlg::showView()
{
    for (QWidget *w : std::as_const(m_largeControls))
        w->setVisible(m_large);
    // The channel's controls show while it carries a file.
    const bool channel = m_large && !m_name->text().isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(m_bar), static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_amount)})
        w->setVisible(channel);
    m_details->setVisible(!m_large);
    update();
}

void CUpLoadDlg::showChannel()
{
    const QString name = m_cycle->channelName();
    const qint64 total = m_cycle->channelTotal();
    if (name.isEmpty()) {
        m_name->clear();
        m_amount->clear();
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
    } else {
        m_name->setText(name);
        m_amount->setText(amountText(m_cycle->channelDone(), total));
        m_bar->setRange(0, int(std::clamp<qint64>(total / 1000, 1, INT_MAX)));
        m_bar->setValue(int(std::clamp<qint64>(m_cycle->channelDone() / 1000, 0, m_bar->maximum())));
    }
    showView();
}

void CUpLoadDlg::showDisplay()
{
    m_state->setText(m_cycle->stateText());
    m_speed->setText(m_cycle->speedLabelText());
    update();
}

void CUpLoadDlg::clearTexts()
{
    m_run->clear();
    m_memo->clear();
    showDisplay();
    showChannel();
}

void CUpLoadDlg::setSmallView(const QRect &rect)
{
    m_smallRect = rect;
    m_large = false;
    setGeometry(rect);
    showView();
}

void CUpLoadDlg::openLargeView()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, kLargeWidth, kLargeHeight);
    m_large = true;
    setGeometry(area.x() + (area.width() - kLargeWidth) / 2, area.y() + (area.height() - kLargeHeight) / 2 - 10,
                kLargeWidth, kLargeHeight);
    showView();
}

void CUpLoadDlg::openSmallView()
{
    m_large = false;
    setGeometry(m_smallRect);
    showView();
}

void CUpLoadDlg::setRunNumber(const QString &runNumber)
{
    m_run->setText(runNumber);
}

QString CUpLoadDlg::runNumber() const
{
    return m_run->text();
}

void CUpLoadDlg::setMemo(const QString &memo)
{
    m_memo->setPlainText(memo.left(kMemoLength));
}

QString CUpLoadDlg::memo() const
{
    return m_memo->toPlainText();
}

QRect CUpLoadDlg::smallTextRect()
{
    // Above "传送详情", and inside what the frame shows of the badge (it sits two pixels left of
    // the frame's edge).
    return QRect(2, 0, 70, 44);
}

void CUpLoadDlg::drawSmallText(QPainter &p, const QString &text)
{
    p.setPen(QColor(138, 15, 246));
    p.setFont(smallTextFont());
    p.drawText(smallTextRect(), Qt::AlignCenter | Qt::TextSingleLine, text);
}

QFont CUpLoadDlg::smallTextFont()
{
    // 16 pixels where the widest text the badge can hold fits, else the largest size that does.
    static const QFont font = [] {
        QStringList texts = PhotoUploadCycle::smallSpeedWorstCases();
        texts << PhotoUploadCycle::idleText() << QStringLiteral("连接失败");
        const int room = smallTextRect().width();
        for (int size = 16; size > 8; --size) {
            const QFont f = dialogFont(size, QFont::Black);
            const QFontMetrics fm(f);
            if (std::all_of(texts.cbegin(), texts.cend(),
                            [&](const QString &t) { return fm.horizontalAdvance(t) <= room; }))
                return f;
        }
        return dialogFont(8, QFont::Black);
    }();
    return font;
}

void CUpLoadDlg::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (m_large)
        return;
    QPainter p(this);
    drawSmallText(p, m_cycle->smallText());
}

void CUpLoadDlg::mousePressEvent(QMouseEvent *event)
{
    if (m_large && event->button() == Qt::LeftButton)
        m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CUpLoadDlg::mouseMoveEvent(QMouseEvent *event)
{
    // The large view is dragged by its body.
    if (m_large && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(event);
}

void CUpLoadDlg::reject()
{
    // Escape does not close the badge; "隐  藏" returns to the small view.
    if (m_large)
        openSmallView();
}

#include "textattrdlg.h"

#include "colorref.h"
#include "pickers.h"
#include "printabletextguard.h"
#include "prompter.h"
#include "textlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
constexpr int kMaxTextChars = 10000;

// setEditable() has to come before setMaxLength(), because a combo box has no line edit until
// then. NoInsert keeps typed values out of the drop-down list when Enter is pressed.
QComboBox *editableCombo(const char *id, const QStringList &items, int maxChars, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(id));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->lineEdit()->setMaxLength(maxChars);
    return box;
}

QStringList numbers(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}
} // namespace

QStringList CTextAttrDlg::defaultFaces()
{
    return {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体_GB2312"),
            QStringLiteral("仿宋_GB2312")};
}

CTextAttrDlg::CTextAttrDlg(CTextRecord *record, bool isNew, const QPoint &point, const QStringList &fontList,
                           QWidget *parent)
    : QDialog(parent), m_record(record), m_isNew(isNew), m_point(point)
{
    setObjectName(QStringLiteral("6000"));
    setWindowTitle(QStringLiteral("文字属性编辑"));
    setFont(QFont(textlayout::resolveFamily(QStringLiteral("宋体")), 9));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入文字并选择适当的文字属性风格(注意回车分行):"), this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("6000"));
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_text->toPlainText();
        if (t.size() > kMaxTextChars) {
            m_text->setPlainText(t.left(kMaxTextChars));
            m_text->moveCursor(QTextCursor::End);
        }
    });
    layout->addWidget(m_text);
    m_unprintable = new QLabel(this);
    m_unprintable->setObjectName(QStringLiteral("unprintable"));
    layout->addWidget(m_unprintable);
    m_guard = new CPrintableTextGuard(m_text, m_unprintable);

    auto *grid = new QGridLayout;
    m_font = new QComboBox(this);
    m_font->setObjectName(QStringLiteral("6001"));
    m_font->addItems(fontList.isEmpty() ? defaultFaces() : fontList);
    grid->addWidget(new QLabel(QStringLiteral("选择字体"), this), 0, 0);
    grid->addWidget(m_font, 0, 1);

    m_size = editableCombo("6002", numbers({"8", "10", "12", "14", "16", "18", "20", "22", "28", "36", "48", "60"}), 6,
                           this);
    grid->addWidget(new QLabel(QStringLiteral("文字大小"), this), 1, 0);
    grid->addWidget(m_size, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("可以填写"), this), 1, 2);

    m_spacing =
        editableCombo("6003", numbers({"0", "1", "2", "3", "4", "5", "6", "8", "10", "12", "16", "20"}), 6, this);
    grid->addWidget(new QLabel(QStringLiteral("字行间距"), this), 2, 0);
    grid->addWidget(m_spacing, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("可以填写"), this), 2, 2);
    layout->addLayout(grid);

    auto *style = new QGroupBox(QStringLiteral("文字风格"), this);
    auto *styleRow = new QHBoxLayout(style);
    m_bold = new QCheckBox(QStringLiteral("粗体"), style);
    m_bold->setObjectName(QStringLiteral("6006"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), style);
    m_italic->setObjectName(QStringLiteral("6007"));
    m_underline = new QCheckBox(QStringLiteral("下划线"), style);
    m_underline->setObjectName(QStringLiteral("6008"));
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    layout->addWidget(style);

    auto *align = new QGroupBox(QStringLiteral("文字多行对齐"), this);
    auto *alignRow = new QHBoxLayout(align);
    m_left = new QCheckBox(QStringLiteral("左对齐"), align);
    m_left->setObjectName(QStringLiteral("6009"));
    m_centre = new QCheckBox(QStringLiteral("居中对齐"), align);
    m_centre->setObjectName(QStringLiteral("6010"));
    m_right = new QCheckBox(QStringLiteral("右对齐"), align);
    m_right->setObjectName(QStringLiteral("6011"));
    for (QCheckBox *b : {m_left, m_centre, m_right}) {
        alignRow->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this, b] { alignClicked(b); });
    }
    layout->addWidget(align);

    auto *colours = new QGridLayout;
    m_textColorButton = new QPushButton(QStringLiteral("选择颜色"), this);
    m_textColorButton->setObjectName(QStringLiteral("6012"));
    m_textSwatch = new QLabel(this);
    m_textSwatch->setObjectName(QStringLiteral("6005"));
    colours->addWidget(m_textColorButton, 0, 0);
    colours->addWidget(m_textSwatch, 0, 1);
    m_outline = new QCheckBox(QStringLiteral("文字描边"), this);
    m_outline->setObjectName(QStringLiteral("6069"));
    m_width = editableCombo("6015", numbers({"1", "2", "3", "4", "5", "6", "8", "10", "12", "16", "20"}), 5, this);
    colours->addWidget(m_outline, 1, 0);
    colours->addWidget(new QLabel(QStringLiteral("描边宽度"), this), 1, 1);
    colours->addWidget(m_width, 1, 2);
    colours->addWidget(new QLabel(QStringLiteral("可以填写"), this), 1, 3);
    m_outlineColorButton = new QPushButton(QStringLiteral("描边颜色"), this);
    m_outlineColorButton->setObjectName(QStringLiteral("6013"));
    m_outlineSwatch = new QLabel(this);
    m_outlineSwatch->setObjectName(QStringLiteral("6014"));
    colours->addWidget(m_outlineColorButton, 2, 0);
    colours->addWidget(m_outlineSwatch, 2, 1);
    layout->addLayout(colours);
    connect(m_outline, &QCheckBox::toggled, m_width, &QWidget::setEnabled);
    connect(m_textColorButton, &QPushButton::clicked, this, &CTextAttrDlg::chooseTextColor);
    connect(m_outlineColorButton, &QPushButton::clicked, this, &CTextAttrDlg::chooseOutlineColor);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确 定"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CTextAttrDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CTextAttrDlg::reject);

    fill();
}

// Maps the record's 1, 2 and 3 to a box; other values give null, so callers must stay in that
// range, as the loop in fill() does.
QCheckBox *CTextAttrDlg::alignCheck(int align) const
{
    switch (align) {
    case 1:
        return m_left;
    case 2:
        return m_centre;
    case 3:
        return m_right;
    default:
        return nullptr;
    }
}

void CTextAttrDlg::fill()
{
    CTextRecord fresh;
    // A null record is replaced by a default one, so the rest needs no null checks.
    const CTextRecord &r = m_record ? *m_record : fresh;
    QString text = r.textstr;
    // The pair is replaced before the single character; the other way round, "A\r\nB" would turn
    // into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_text->setPlainText(text);
    m_size->setEditText(textlayout::formatNumber(r.fontsize));
    m_spacing->setEditText(textlayout::formatNumber(r.linespace));
    m_width->setEditText(textlayout::formatNumber(r.linewidth));
    // Any weight other than 100 shows as bold, so a stored 400 ticks the box and is saved as 700.
    m_bold->setChecked(r.fontweight != 100);
    m_italic->setChecked(r.fontitalic == 1);
    m_underline->setChecked(r.fontunderline == 1);
    for (int a = 1; a <= 3; ++a)
        alignCheck(a)->setChecked(r.textalign == a);
    m_outline->setChecked(r.specific == 1);
    // Set directly because toggled is emitted just on a change: the outline box starts unticked,
    // so a record without an outline would leave the width field enabled.
    m_width->setEnabled(r.specific == 1);
    const QString face = r.fontname.isEmpty() ? QStringLiteral("宋体") : r.fontname;
    int i = m_font->findText(face);
    if (i < 0) {
        // a face from the template that this machine's list lacks stays selectable
        m_font->insertItem(0, face.left(50));
        i = 0;
    }
    m_font->setCurrentIndex(i);
    m_textColor = colorref::toColor(r.textcolor);
    m_outlineColor = colorref::toColor(r.framecolor);
    paintSwatch(m_textSwatch, m_textColor);
    paintSwatch(m_outlineSwatch, m_outlineColor);
    m_text->setFocus();
    m_text->moveCursor(QTextCursor::End);
}

void CTextAttrDlg::paintSwatch(QLabel *swatch, const QColor &c)
{
    QPixmap pm(40, 16);
    pm.fill(c);
    swatch->setPixmap(pm);
}

// Makes the three check boxes exclusive. Clicking a ticked box can still clear it and leave none
// ticked, which apply() stores as left.
void CTextAttrDlg::alignClicked(QCheckBox *box)
{
    for (QCheckBox *b : {m_left, m_centre, m_right})
        if (b != box)
            b->setChecked(false);
}

void CTextAttrDlg::chooseTextColor()
{
    if (const auto c = pickers().color(m_textColor)) {
        m_textColor = *c;
        paintSwatch(m_textSwatch, m_textColor);
    }
}

void CTextAttrDlg::chooseOutlineColor()
{
    if (const auto c = pickers().color(m_outlineColor)) {
        m_outlineColor = *c;
        paintSwatch(m_outlineSwatch, m_outlineColor);
    }
}

bool CTextAttrDlg::checkFields()
{
    const QString caption = QStringLiteral("提示");
    if (!(textlayout::readNumber(m_size->currentText()) > 0)) {
        prompter().inform(caption, QStringLiteral("字体大小填写不正确!"));
        return false;
    }
    if (!(textlayout::readNumber(m_spacing->currentText()) >= 0)) {
        prompter().inform(caption, QStringLiteral("字行间距填写不正确!"));
        return false;
    }
    if (!(textlayout::readNumber(m_width->currentText()) >= 0)) {
        prompter().inform(caption, QStringLiteral("构边边厚度填写不正确!"));
        return false;
    }
    return true;
}

void CTextAttrDlg::apply()
{
    if (!m_record)
        return;
    CTextRecord &r = *m_record;
    // An existing text keeps its place; only a new one is put at the point given to the
    // constructor.
    if (m_isNew)
        r.offsetpt = m_point;
    r.textcolor = colorref::fromColor(m_textColor);
    QString text = m_text->toPlainText();
    // The record stores "\r\n" line ends, the reverse of what fill() does, so "A\nB" becomes
    // "A\r\nB" and reopening the dialog shows the same lines.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    r.textstr = text;
    r.fontname = m_font->currentText();
    // Centre is tested before right, and left is the fallback, so the stored value is 1, 2 or 3
    // even with no box ticked.
    r.textalign = m_centre->isChecked() ? 2 : m_right->isChecked() ? 3 : 1;
    r.fontweight = m_bold->isChecked() ? 700 : 100;
    if (m_outline->isChecked()) {
        r.specific = 1;
        r.framecolor = colorref::fromColor(m_outlineColor);
        r.linewidth = float(textlayout::readNumber(m_width->currentText()));
    } else {
        r.specific = 0; // the last outline colour and width stay for a later switch back on
    }
    r.fontunderline = m_underline->isChecked() ? 1 : 0;
    r.fontitalic = m_italic->isChecked() ? 1 : 0;
    r.fontsize = float(textlayout::readNumber(m_size->currentText()));
    r.linespace = float(textlayout::readNumber(m_spacing->currentText()));
}

void CTextAttrDlg::accept()
{
    // Returning without calling the base class keeps the dialog open with the entries intact, so
    // the user can correct the field. The record has not been changed at this point.
    if (!checkFields())
        return;
    apply();
    QDialog::accept();
}

#include "unpackdlg.h"

#include "templatepackage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

UnpackDlg::UnpackDlg(const QString &packageFile, const QString &templateFolder, const QString &makerWeb,
                     QWidget *parent, const UnpackDelays &delays)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_packageFile(packageFile),
      m_templateFolder(templateFolder), m_makerWeb(makerWeb), m_delays(delays)
{
    setModal(true);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);

    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(noticeText(), this);
    text->setObjectName(QStringLiteral("notice"));
    layout->addWidget(text);
    // The template's default button: tiny, without text or action.
    auto *button = new QPushButton(this);
    button->setProperty("controlId", IDC_DEFAULT_BUTTON);
    button->setFixedSize(1, 1);
    button->setDefault(true);
    button->setFlat(true);
    layout->addWidget(button, 0, Qt::AlignRight);
    setFixedSize(300, 60);
}

QString UnpackDlg::noticeText()
{
    return QStringLiteral("模板数据在更新中,请稍等......");
}

void UnpackDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again, for instance after being hidden; the unpacking must not start
    // twice.
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(m_delays.startMs, this, &UnpackDlg::runUnpack); // timer 7000
}

// Left empty so that neither Escape nor closing the window ends the dialog; it closes through
// done() in runUnpack(), which does not pass through here.
void UnpackDlg::reject() {}

void UnpackDlg::runUnpack()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = TemplatePackage::unpack(m_packageFile, m_templateFolder, m_makerWeb);
    QApplication::restoreOverrideCursor();
    if (ok)
        QTimer::singleShot(m_delays.successMs, this, [this] { done(Accepted); }); // timer 5000
    else
        QTimer::singleShot(m_delays.failureMs, this, [this] { done(Rejected); }); // timer 6000
}

#include "cwaituploaddlg.h"

#include "cuploaddlg.h"
#include "photouploadcycle.h"
#include "pickers.h"
#include "prompter.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

CWaitUploadDlg::CWaitUploadDlg(CUpLoadDlg *upload, const QStringList &orderFiles, const QString &orderInfoPath,
                               const QString &dateFolder, const QString &runNumber, QWidget *parent, int delayMs)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_upload(upload ? upload->cycle() : nullptr), m_files(orderFiles), m_orderInfo(orderInfoPath),
      m_dateFolder(dateFolder), m_runNumber(runNumber)
{
    setObjectName(QStringLiteral("6113"));
    setWindowTitle(QString());
    const QScreen *s = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, kWidth, 276);
    setGeometry(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - 276) / 2 - 90, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);

    m_text = new QLabel(waitText(), this);
    m_text->setObjectName(QStringLiteral("label6045"));
    // Room for the longest trouble text, in three lines.
    m_text->setGeometry(16, 8, 316, 74);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_cancel = new QPushButton(QStringLiteral("取消下单"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_cancel->setGeometry(340, 30, 90, 30);
    // Enter must not cancel the order: the button is no default, and the focus rests in an edit
    // the customer does not see.
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CWaitUploadDlg::reject);
    m_focus = new QLineEdit(this);
    m_focus->setObjectName(QStringLiteral("edit6044"));
    m_focus->setGeometry(0, 0, 0, 0);
    m_focus->setFocus();

    m_delay.setSingleShot(true);
    m_delay.setInterval(std::max(0, delayMs));
    connect(&m_delay, &QTimer::timeout, this, &CWaitUploadDlg::handOver);
    if (m_upload) {
        m_upload->setNotify(true);
        connect(m_upload, &PhotoUploadCycle::allUploaded, this, &CWaitUploadDlg::onAllUploaded);
        connect(m_upload, &PhotoUploadCycle::sourceMissing, this, &CWaitUploadDlg::onSourceMissing);
        connect(m_upload, &PhotoUploadCycle::displayChanged, this, &CWaitUploadDlg::showState);
    }
}

CWaitUploadDlg::~CWaitUploadDlg() = default;

QString CWaitUploadDlg::remoteName(const QString &dateFolder, const QString &runNumber, const QString &localPath)
{
    const QString name = localPath.mid(localPath.lastIndexOf(u'/') + 1);
    return dateFolder + u'\\' + runNumber + u'\\' + name;
}

void CWaitUploadDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_focus->setFocus();
    if (!m_handedOver && !m_delay.isActive())
        m_delay.start();
}

void CWaitUploadDlg::handOver()
{
    if (m_handedOver || !m_upload)
        return;
    m_handedOver = true;
    for (const QString &file : std::as_const(m_files))
        m_upload->appendOrderFile(file, remoteName(m_dateFolder, m_runNumber, file));
    m_upload->appendOrderFile(m_orderInfo, m_dateFolder + u'\\' + m_runNumber + QStringLiteral("\\orderinfo.spf"));
    if (m_upload->isIdle())
        m_upload->startCycle();
    m_armed = true;
    emit handedOver();
    // One held by a cycle that ran before the wait: its report came when no one waited.
    if (const int missing = m_upload->missingRecord(); missing >= 0)
        QTimer::singleShot(0, this, [this, missing] { onSourceMissing(missing); });
}

void CWaitUploadDlg::onAllUploaded()
{
    if (!m_armed)
        return;
    m_armed = false;
    accept();
}

void CWaitUploadDlg::showState()
{
    const bool trouble = m_upload && m_upload->trouble() != PhotoUploadCycle::Trouble::None;
    m_text->setText(trouble ? m_upload->troubleText() : waitText());
}

void CWaitUploadDlg::onSourceMissing(int index)
{
    if (!m_armed || m_asking || !m_upload || index != m_upload->missingRecord())
        return;
    m_asking = true;
    // Nothing moves while the customer decides.
    m_upload->pause();
    const QString name = m_upload->recordName(index);
    const QString question = QStringLiteral("找不到照片“%1”的文件(它可能已被删除或移走),这张照片无法上传。\r\n"
                                            "点'是'重新查找这张照片,点'否'不要这张照片继续下单,点'取消'取消下单。")
                                 .arg(name);
    bool cancelled = false;
    for (;;) {
        const Prompter::Answer answer =
            prompter().ask(QStringLiteral("提示!"), question, Prompter::YesNoCancel, Prompter::Cancel);
        if (answer == Prompter::No) {
            m_upload->leaveOut(index);
            break;
        }
        if (answer != Prompter::Yes) {
            cancelled = true;
            break;
        }
        const QString folder = pickers().folder(QStringLiteral("请选择照片“%1”所在的文件夹").arg(name), QString());
        if (folder.isEmpty())
            continue;
        if (m_upload->findMissing(index, folder))
            break;
        prompter().inform(QStringLiteral("提示!"),
                          QStringLiteral("在文件夹“%1”中没有找到照片“%2”。").arg(folder, name));
    }
    m_asking = false;
    if (cancelled) {
        reject();
        return;
    }
    // Left out, the photo may have been all that was left.
    if (!m_upload->hasWanted()) {
        onAllUploaded();
        return;
    }
    m_upload->startCycle();
}

void CWaitUploadDlg::reject()
{
    m_armed = false;
    m_delay.stop();
    if (m_upload) {
        m_upload->setNotify(false);
        m_upload->dropOrderFiles();
    }
    QDialog::reject();
}

#include "downloaddlg.h"

#include "percentbar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DownloadDlg::DownloadDlg(DownloadJob::Variant variant, QWidget *parent, const DownloadDelays &delays)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_job(new DownloadJob(variant, delays, this)),
      m_templateId(variant == DownloadJob::ItemDownload ? IDD_ITEM_DOWNLOAD : IDD_TEMPLATE_DOWNLOAD)
{
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(fixedText(variant), this);
    text->setObjectName(QStringLiteral("fixedText"));
    layout->addWidget(text);

    m_bar = new PercentBar(this);
    m_bar->setObjectName(QStringLiteral("percentBar"));
    m_bar->setProperty("controlId", IDC_PERCENT_BAR);
    layout->addWidget(m_bar);

    m_status = new QLabel(QStringLiteral("size"), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setProperty("controlId", IDC_STATUS);
    layout->addWidget(m_status);

    // Present in both templates without a part to play.
    auto *empty = new QLabel(this);
    empty->setProperty("controlId", IDC_EMPTY_TEXT);
    layout->addWidget(empty);
    auto *edit = new QLineEdit(this);
    edit->setProperty("controlId", IDC_HIDDEN_EDIT);
    edit->hide();
    auto *list = new QListWidget(this);
    list->setProperty("controlId", IDC_HIDDEN_LIST);
    list->hide();

    m_cancel = new QPushButton(QStringLiteral("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("controlId", IDCANCEL);
    m_cancel->setAutoDefault(false);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setFixedSize(360, 150);

    connect(m_cancel, &QPushButton::clicked, this, &DownloadDlg::reject);
    connect(m_job, &DownloadJob::statusTextChanged, this, &DownloadDlg::showStatus);
    connect(m_job, &DownloadJob::rangeChanged, m_bar, &PercentBar::setRange);
    connect(m_job, &DownloadJob::positionChanged, m_bar, &PercentBar::setPos);
    connect(m_job, &DownloadJob::finished, this, [this](bool ok) { done(ok ? Accepted : Rejected); });
}

// The job is a child object and is deleted only after this body has run, so the worker is stopped
// while the dialog's members still exist.
DownloadDlg::~DownloadDlg()
{
    m_job->stopWorker();
}

QString DownloadDlg::fixedText(DownloadJob::Variant variant)
{
    return variant == DownloadJob::ItemDownload ? QStringLiteral(" 背景图文件下载中,请稍等......")
                                                : QStringLiteral("模板数据下载中,请稍等......");
}

// Leaves out QDialog::reject, which would end exec() with the transfer still running.
void DownloadDlg::reject()
{
    m_job->requestCancel();
}

// The job starts here, so the URL and local path must be set before exec().
void DownloadDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_job->start();
}

void DownloadDlg::closeEvent(QCloseEvent *event)
{
    // Closing the window is the same as Cancel: the dialog ends once the transfer has stopped.
    if (!m_job->isFinished()) {
        // A close event counts as accepted unless ignored, and the window would then close at
        // once.
        event->ignore();
        m_job->requestCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void DownloadDlg::showStatus(const QString &text)
{
    m_status->setText(m_job->variant() == DownloadJob::ItemDownload ? text.left(kItemStatusChars) : text);
}

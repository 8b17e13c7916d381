#include "cuploaddlg.h"

#include <QGuiApplication>
#include <QScreen>

CUpLoadDlg::CUpLoadDlg() : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("6014"));
    m_cycle.setSingleShot(true);
    m_cycle.setInterval(0);
    connect(&m_cycle, &QTimer::timeout, this, &CUpLoadDlg::finishCycle);
}

CUpLoadDlg::~CUpLoadDlg() = default;

void CUpLoadDlg::setSmallView(const QRect &rect)
{
    m_smallRect = rect;
    m_large = false;
    setGeometry(rect);
}

void CUpLoadDlg::openLargeView()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->geometry() : QRect(0, 0, kLargeWidth, kLargeHeight);
    m_large = true;
    setGeometry(area.x() + (area.width() - kLargeWidth) / 2, area.y() + (area.height() - kLargeHeight) / 2 - 10,
                kLargeWidth, kLargeHeight);
}

void CUpLoadDlg::openSmallView()
{
    m_large = false;
    setGeometry(m_smallRect);
}

bool CUpLoadDlg::appendOrderFile(const QString &source, const QString &remote)
{
    if (!m_list)
        return false;
    auto record = std::make_unique<CPhotoRecord>();
    record->srcFile = source;
    record->dstFile = remote;
    record->FileClass = 4;
    record->bvalue = 1;
    record->status = CPhotoRecord::Waiting;
    m_list->push_back(std::move(record));
    return true;
}

void CUpLoadDlg::dropOrderFiles()
{
    if (!m_list)
        return;
    std::erase_if(*m_list, [](const std::unique_ptr<CPhotoRecord> &r) { return r->FileClass == 4; });
}

void CUpLoadDlg::startCycle()
{
    if (!m_idle)
        return;
    m_idle = false;
    m_cycle.start();
}

void CUpLoadDlg::finishCycle()
{
    m_idle = true;
    if (m_notify)
        emit allUploaded();
}

void CUpLoadDlg::pause()
{
    m_cycle.stop();
    m_idle = true;
}

void CUpLoadDlg::cancel()
{
    m_cycle.stop();
    m_idle = true;
    if (m_list)
        m_list->clear();
    m_runNumber.clear();
    m_memo.clear();
}

#include "uploadqueue.h"

#include "prompter.h"
#include "queueindex.h"

#include <QPointer>

UploadQueue::UploadQueue(const QueueDelays &delays, QObject *parent)
    : QObject(parent), m_delays(delays), m_post(FormPost::uploadQueue(QString())),
      m_pending({QStringLiteral("订单号"), QStringLiteral("处理状态"), QStringLiteral("提交时间")}),
      m_finished({QStringLiteral("订单号"), QStringLiteral("处理状态"), QStringLiteral("完成时间")}),
      m_statusText(idleText()), m_amountText(noDataText()), m_speedText(idleText()), m_transfer(delays.transfer),
      m_jobs(this)
{
    m_confirmWait.setSingleShot(true);
    m_warning.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &UploadQueue::onTick);
    connect(&m_confirmWait, &QTimer::timeout, this, &UploadQueue::confirm);
    connect(&m_warning, &QTimer::timeout, this, &UploadQueue::onWarning);
    connect(&m_speed, &QTimer::timeout, this, &UploadQueue::onSpeedTick);
    connect(&m_transfer, &OrderTransfer::attemptStarted, this, &UploadQueue::onAttemptStarted);
    connect(&m_transfer, &OrderTransfer::bytesWritten, this, &UploadQueue::onBytesWritten);
    connect(&m_transfer, &OrderTransfer::attemptFailed, this, &UploadQueue::onAttemptFailed);
    connect(&m_transfer, &OrderTransfer::packageMissing, this, &UploadQueue::onPackageMissing);
    connect(&m_transfer, &OrderTransfer::uploaded, this, &UploadQueue::onUploaded);
    connect(&m_transfer, &OrderTransfer::orderFailed, this, &UploadQueue::onOrderFailed);
    connect(&m_transfer, &OrderTransfer::notice, this,
            [this](const QString &text) { prompter().inform(QStringLiteral("提示"), text); });
}

UploadQueue::~UploadQueue()
{
    shutdown();
}

void UploadQueue::setServer(const QString &host, int port)
{
    m_post = FormPost::uploadQueue(host, port);
    m_transfer.setPost(m_post);
}

void UploadQueue::setDataDir(const QString &dataDir)
{
    m_dir = DataDir(dataDir);
    m_log = m_dir.isValid() ? UploadLog(m_dir.root()) : UploadLog();
    m_transfer.setLog(m_log);
}

void UploadQueue::load(const QDate &today)
{
    // The lists are read anew: an order in progress is left where it is, waiting in its index.
    if (isWorking()) {
        m_transfer.stop();
        m_confirmWait.stop();
        m_jobs.stop();
        m_phase = Phase::Idle;
        resetProgress();
        setStatus(idleText());
    }
    m_pending.clear();
    m_finished.clear();
    m_current = 0;
    if (!m_dir.isValid())
        return;
    const QueueIndex::Lists lists = QueueIndex::load(m_dir, today);
    for (const QueueItem &item : lists.pending)
        m_pending.append(item, loadedRowText());
    for (const QueueItem &item : lists.finished)
        m_finished.append(item, uploadedRowText());
}

void UploadQueue::abandonPending()
{
    if (isWorking()) {
        m_transfer.stop();
        m_confirmWait.stop();
        m_jobs.stop();
        m_phase = Phase::Idle;
    }
    QueueIndex::abandon(m_dir, m_pending.items());
    m_pending.clear();
    m_current = 0;
    // Nothing of a given-up order stays on show.
    resetProgress();
    setStatus(idleText());
}

bool UploadQueue::insertNewOrder(int section, const QString &dateFolder)
{
    const std::optional<QueueItem> item = QueueIndex::read(m_dir, dateFolder, section);
    if (!item)
        return false;
    m_pending.append(*item, insertedRowText());
    return true;
}

void UploadQueue::start()
{
    m_started = true;
    restartTick(m_delays.firstTickMs);
}

void UploadQueue::shutdown()
{
    m_tick.stop();
    m_confirmWait.stop();
    m_warning.stop();
    stopSpeed();
    m_transfer.stop();
    m_jobs.stop();
    m_phase = Phase::Idle;
}

void UploadQueue::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (!on) {
        if (m_phase == Phase::Picking || m_phase == Phase::Sending) {
            m_transfer.stop();
            const int row = currentRow();
            if (row >= 0)
                m_pending.setState(row, insertedRowText());
            m_phase = Phase::Idle;
            resetProgress();
            setStatus(idleText());
        }
    } else if (m_phase == Phase::Idle && m_started) {
        restartTick(m_delays.skipTickMs);
    }
    emit enabledChanged(on);
}

void UploadQueue::restartTick(int ms)
{
    m_tick.start(ms);
}

void UploadQueue::onTick()
{
    if (!m_started || !m_enabled || m_pending.isEmpty() || isWorking())
        return;
    // No tick while an order is in progress; the pick itself runs on the next turn of the loop.
    m_tick.stop();
    m_phase = Phase::Picking;
    QMetaObject::invokeMethod(this, &UploadQueue::pickCurrent, Qt::QueuedConnection);
}

void UploadQueue::pickCurrent()
{
    if (m_phase != Phase::Picking)
        return;
    if (!m_enabled || m_pending.isEmpty()) {
        m_phase = Phase::Idle;
        restartTick(m_delays.skipTickMs);
        return;
    }
    if (m_current < 0 || m_current >= m_pending.count())
        m_current = 0;
    if (m_pending.state(m_current) == pausedRowText()) {
        m_phase = Phase::Idle;
        advance();
        restartTick(m_delays.skipTickMs);
        return;
    }
    m_item = m_pending.item(m_current);
    // The progress panel says what the row says, before the row says it: the order is on its way
    // even though no byte moves yet.
    m_amountText = QStringLiteral("正在连接服务器,准备上传订单%1......").arg(m_item.runNumber);
    m_speedText = QStringLiteral("上传中...!");
    emit progressChanged();
    m_pending.setState(m_current, uploadingRowText());
    setStatus(QStringLiteral("上传中...!"));
    m_phase = Phase::Sending;
    m_transfer.start(m_item);
}

void UploadQueue::advance()
{
    ++m_current;
    if (m_current >= m_pending.count())
        m_current = 0;
}

int UploadQueue::currentRow() const
{
    return m_pending.find(m_item);
}

void UploadQueue::setStatus(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    emit statusTextChanged(text);
}

void UploadQueue::stopSpeed()
{
    m_speed.stop();
    m_meter.stop();
}

void UploadQueue::resetProgress()
{
    stopSpeed();
    m_amountText = noDataText();
    m_speedText = idleText();
    m_percent = 0;
    emit progressChanged();
}

void UploadQueue::onAttemptStarted(qint64 total)
{
    if (m_phase != Phase::Sending)
        return;
    setStatus(QStringLiteral("上传..0%"));
    m_meter.start(total);
    m_speed.start(m_delays.speedTickMs);
}

void UploadQueue::onBytesWritten(qint64 bytes)
{
    if (m_phase != Phase::Sending)
        return;
    m_meter.add(bytes);
    m_amountText = m_meter.amountText();
    m_percent = m_meter.percent();
    setStatus(m_meter.statusText());
    emit progressChanged();
}

void UploadQueue::onSpeedTick()
{
    const bool flowing = m_meter.tick(m_delays.speedTickMs);
    m_speedText = m_meter.speedText();
    // Two minutes without a byte: the display stops; the channel's time-outs end the attempt.
    if (!flowing)
        m_speed.stop();
    emit progressChanged();
}

void UploadQueue::onAttemptFailed()
{
    stopSpeed();
    const int row = currentRow();
    if (row >= 0)
        m_pending.setLocalMd5(row, m_transfer.current().localMd5);
}

void UploadQueue::onPackageMissing(const QString &path)
{
    prompter().inform(QStringLiteral("特别提示!"), QStringLiteral("原始数据包文件丢失,请恢复：\r\n%1").arg(path));
}

void UploadQueue::onUploaded(const QString &md5)
{
    if (m_phase != Phase::Sending)
        return;
    stopSpeed();
    const int row = currentRow();
    if (row >= 0)
        m_pending.setLocalMd5(row, md5);
    m_item.localMd5 = md5;
    setStatus(QStringLiteral("上传..100%"));
    m_transfer.stop(); // the channel is closed before the shop is asked
    m_phase = Phase::Confirming;
    m_confirmWait.start(m_delays.confirmWaitMs);
}

void UploadQueue::confirm()
{
    if (m_phase != Phase::Confirming)
        return;
    const FormPost post = m_post;
    const DataDir dir = m_dir;
    const QueueItem item = m_item;
    m_jobs.start([this, post, dir, item](auto report) {
        const OrderConfirmation::Outcome outcome = OrderConfirmation::confirm(post, item.runNumber);
        // Once the shop has answered, its answer is the order's state: it is recorded here, by
        // the confirmation itself, so that a queue stopped or gone meanwhile cannot leave the
        // order waiting in the index while the shop holds it charged. The shop's download copy
        // follows from here as well.
        if (outcome == OrderConfirmation::Outcome::Confirmed) {
            QueueIndex::markUploaded(dir, item);
            report([this, outcome] { onConfirmed(outcome); });
            OrderConfirmation::createDownloadFile(post, item.remotePath(), item.orderDirectory());
            return;
        }
        report([this, outcome] { onConfirmed(outcome); });
    });
}

void UploadQueue::onConfirmed(OrderConfirmation::Outcome outcome)
{
    if (m_phase != Phase::Confirming)
        return;
    m_phase = Phase::Idle;
    const QueueItem item = m_item;
    const QPointer<UploadQueue> self(this);
    if (outcome != OrderConfirmation::Outcome::Confirmed) {
        prompter().inform(QStringLiteral("提示!"), OrderConfirmation::message(outcome));
        if (!self)
            return;
        const int row = m_pending.find(item);
        if (row >= 0) {
            m_pending.setState(row, failedRowText());
            m_current = row;
        }
        setStatus(failedRowText());
        advance();
        restartTick(m_delays.refusedTickMs);
        return;
    }

    // The shop holds the order now, and the confirmation has recorded it as uploaded.
    const int row = m_pending.find(item);
    if (row >= 0) {
        m_pending.take(row);
        if (row < m_current)
            --m_current;
    }
    m_finished.prepend(item, uploadedRowText());
    setStatus(idleText());
    if (m_current >= m_pending.count() || m_current < 0)
        m_current = 0;
    restartTick(m_delays.successTickMs);
    resetProgress();
    prompter().inform(
        QStringLiteral("重要提示!"),
        QStringLiteral("订单:'%1' 上传成功!请确认;\r\n如有异议或改变请及时与冲印服务商联系").arg(item.runNumber));
}

void UploadQueue::onOrderFailed()
{
    if (m_phase != Phase::Sending)
        return;
    resetProgress();
    // Nothing moves, but the queue is not idle: it tries the order again on its next tick.
    m_speedText = QStringLiteral("上传失败!稍后自动重试");
    emit progressChanged();
    ++m_failures;
    if (m_failures % kWarnEvery == 0)
        m_warning.start(m_delays.warningMs);
    const int row = currentRow();
    if (row >= 0)
        m_pending.setState(row, failedRowText());
    m_transfer.stop();
    m_phase = Phase::Idle;
    restartTick(m_delays.failureTickMs);
    setStatus(QStringLiteral("上传失败!"));
}

void UploadQueue::onWarning()
{
    prompter().inform(QStringLiteral("网冲特别提示!"), QStringLiteral("上传失败!请确认网络畅通!"));
}

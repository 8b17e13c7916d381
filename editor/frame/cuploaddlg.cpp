#include "cuploaddlg.h"

#include "editsession.h"
#include "formpost.h"
#include "httptransfer.h"
#include "photoreencode.h"
#include "uploadaccount.h"
#include "uploadlistfile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <atomic>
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

// The name after the last separator, the server's or ours.
QString lastName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

const QString kIdleText = QStringLiteral("上传空闲");
constexpr int kMemoLength = 250;

} // namespace

// One use of the upload channel on a thread of its own: a cycle start (the account query and the
// order's folders) or the transfer of one record. It works on copies only and reports with
// queued signals; progress is summed here and fetched by the window, so a transfer of 256-byte
// chunks does not flood the window's event queue.
class UploadThread : public QThread
{
    Q_OBJECT
public:
    struct Job
    {
        bool start = false;        // a cycle start rather than a transfer
        bool queryAccount = false; // the account query is still to be made
        FormPost post = FormPost::editor(QString());
        QByteArray agent;
        QString dateFolder, runNumber;
        bool photo = false; // re-encoded into `copy` first
        QString source, copy, remote;
        double width = 0, height = 0;
        int unit = 0;
    };

    explicit UploadThread(Job job) : m_job(std::move(job)), m_transfer(m_job.post)
    {
        m_transfer.setUserAgent(m_job.agent);
        m_transfer.setProgress([this](qint64 n) {
            m_pending.fetch_add(n);
            if (!m_posted.exchange(true))
                emit progressed();
        });
    }
    bool isStart() const { return m_job.start; }
    // Thread-safe: the transfer fails at its next chunk (or at once, when it has not begun).
    void abort() { m_transfer.abort(); }
    // The bytes written since the last call.
    qint64 takeProgress()
    {
        m_posted.store(false);
        return m_pending.exchange(0);
    }

signals:
    void begun(qint64 total, const QString &name);
    void progressed();
    void done(bool ok, bool accountOk);

protected:
    void run() override
    {
        bool ok = false;
        bool accountOk = !m_job.queryAccount;
        try {
            if (m_job.start) {
                if (m_job.queryAccount)
                    accountOk = UploadAccount::queryByRunNumber(m_job.post, m_job.runNumber);
                ok = accountOk && HttpTransfer::createDirectories(m_job.post, m_job.dateFolder, m_job.runNumber);
            } else {
                QString file = m_job.source;
                if (m_job.photo) {
                    PhotoReencode::reencode(m_job.source, m_job.copy, m_job.width, m_job.height, m_job.unit);
                    file = m_job.copy;
                }
                emit begun(QFileInfo(file).size(), lastName(file));
                ok = m_transfer.send(file, m_job.remote);
            }
        } catch (...) {
            ok = false;
        }
        emit done(ok, accountOk);
    }

private:
    Job m_job;
    HttpTransfer m_transfer;
    std::atomic<qint64> m_pending{0};
    std::atomic_bool m_posted{false};
};

CUpLoadDlg::CUpLoadDlg(const UploadDelays &delays)
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_delays(delays)
{
    setObjectName(QStringLiteral("6014"));
    setFont(dialogFont(12));
    buildControls();
    m_smallText = kIdleText;
    // Precise: a coarse timer may fire 5 % early, and the rest is at least its five seconds.
    m_speedTimer.setTimerType(Qt::PreciseTimer);
    m_restTimer.setTimerType(Qt::PreciseTimer);
    m_speedTimer.setInterval(std::max(1, m_delays.speedMs));
    connect(&m_speedTimer, &QTimer::timeout, this, &CUpLoadDlg::speedTick);
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(std::max(0, m_delays.restMs));
    connect(&m_restTimer, &QTimer::timeout, this, &CUpLoadDlg::startCycle);
    showView();
}

CUpLoadDlg::~CUpLoadDlg()
{
    m_speedTimer.stop();
    m_restTimer.stop();
    if (!m_thread)
        return;
    UploadThread *t = m_thread;
    m_thread = nullptr;
    t->disconnect(this);
    t->abort();
    // A transfer ends at its next chunk; a cycle start may wait on the shop for its time-outs.
    // Such a thread is let go and frees itself when it ends.
    if (t->wait(2000))
        delete t;
    else
        connect(t, &QThread::finished, t, &QObject::deleteLater);
}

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
    const bool channel = m_large && m_total >= 0 && !m_name->text().isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(m_bar), static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_amount)})
        w->setVisible(channel);
    m_details->setVisible(!m_large);
    update();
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

void CUpLoadDlg::attachSession(EditSession *session)
{
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (!session)
        return;
    setUploadList(&session->uploadList());
    // The session has written the entry (whole for an appended one, its state and source for a
    // changed one); the upload takes it from here.
    connect(session, &EditSession::photoAppended, this, [this](int) {
        if (m_idle)
            startCycle();
    });
    connect(session, &EditSession::photoResized, this,
            [this](const CLayerRecord *, int index) { photoChanged(index); });
    connect(session, &EditSession::photoRelinked, this, &CUpLoadDlg::photoChanged);
    connect(session, &EditSession::photoWantedChanged, this, [this](int index, bool wanted) {
        if (!wanted)
            photoRemoved(index);
        else if (m_idle)
            startCycle();
    });
    connect(session, &EditSession::photoUploadStopRequested, this, [this](int index) {
        if (index == runningIndex())
            stopRunning();
    });
    connect(session, &EditSession::released, this, &CUpLoadDlg::cancel);
}

void CUpLoadDlg::takeTarget()
{
    if (!m_session)
        return;
    m_target.server = m_session->server();
    m_target.programDir = m_session->programDir();
    m_target.orderFolder = m_session->hasOrder() ? m_session->orderFolder() : QString();
    m_target.dateFolder = m_session->orderDate();
    m_target.runNumber = m_session->runNumber();
    m_target.photoListPath = m_session->photoListPath();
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
    if (m_running && m_running->FileClass == 4) {
        // Its report comes back to a record that is gone.
        m_running = nullptr;
        if (m_thread)
            m_thread->abort();
    }
    std::erase_if(*m_list, [](const std::unique_ptr<CPhotoRecord> &r) { return r->FileClass == 4; });
}

void CUpLoadDlg::stopRunning()
{
    // Even a transfer that has already said "uploaded" sent what the record no longer is.
    m_changed = true;
    if (m_thread)
        m_thread->abort();
}

int CUpLoadDlg::runningIndex() const
{
    if (!m_list || !m_running)
        return -1;
    for (size_t i = 0; i < m_list->size(); ++i)
        if ((*m_list)[i].get() == m_running)
            return int(i);
    return -1;
}

bool CUpLoadDlg::anyWanted() const
{
    if (!m_list)
        return false;
    return std::any_of(m_list->begin(), m_list->end(), [](const std::unique_ptr<CPhotoRecord> &r) {
        return r->bvalue == 1 && r->status != CPhotoRecord::Uploaded;
    });
}

void CUpLoadDlg::writeStatus(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()) || m_target.photoListPath.isEmpty())
        return;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    if (r.FileClass == 4)
        return; // order files are not in the photo list file
    UploadListFile::saveEntry(m_target.photoListPath, r, index + 1, true);
}

// ---------------------------------------------------------------------------------------------
// The placement notices

void CUpLoadDlg::photoChanged(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    if (&r == m_running) {
        // The file on its way is no longer the record's: the attempt fails and the record goes
        // again.
        stopRunning();
    } else if (r.status != CPhotoRecord::Uploading) {
        r.status = CPhotoRecord::Waiting;
    }
    writeStatus(index);
    if (m_idle)
        startCycle();
}

void CUpLoadDlg::photoRemoved(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    r.bvalue = 0;
    if (&r == m_running)
        stopRunning();
    // The file keeps the wanted flag of the append: an order continued later wants it again.
    writeStatus(index);
    if (m_idle)
        startCycle();
}

bool CUpLoadDlg::handleMessage(uint message, qintptr wParam, qintptr lParam)
{
    constexpr uint kAppended = 0x81a, kChanged = 0x7f2;
    if (!m_list || wParam < 0 || wParam >= qintptr(m_list->size()))
        return false;
    const int index = int(wParam);
    if (message == kAppended) {
        photoAppended(index);
        return true;
    }
    if (message != kChanged)
        return false;
    if (lParam == wParam)
        photoRemoved(index);
    else if (lParam == -1 || lParam == -2)
        photoChanged(index);
    else
        return false;
    return true;
}

void CUpLoadDlg::photoAppended(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    if (!m_target.photoListPath.isEmpty())
        UploadListFile::saveEntry(m_target.photoListPath, *(*m_list)[size_t(index)], index + 1, false);
    if (m_idle)
        startCycle();
}

// ---------------------------------------------------------------------------------------------
// The cycle

void CUpLoadDlg::startCycle()
{
    if (!m_idle)
        return;
    m_idle = false;
    m_finished = 0;
    m_failures = 0;
    m_restTimer.stop();
    if (m_thread) {
        // A stopped transfer is still winding down: one at a time.
        m_startWaiting = true;
        return;
    }
    beginStart();
}

void CUpLoadDlg::beginStart()
{
    takeTarget();
    if (!m_list || m_list->empty()) {
        m_idle = true;
        emit cycleNotStarted();
        return;
    }
    UploadThread::Job job;
    job.start = true;
    job.queryAccount = !m_accountChecked;
    job.post = FormPost::editor(m_target.server.host(), m_target.server.port());
    job.dateFolder = m_target.dateFolder;
    job.runNumber = m_target.runNumber;
    auto *t = new UploadThread(std::move(job));
    connect(
        t, &UploadThread::done, this,
        [this, t](bool ok, bool accountOk) {
            if (t != m_thread)
                return;
            const bool live = m_live;
            threadEnded();
            if (accountOk)
                m_accountChecked = true;
            if (live)
                startDone(ok);
            startWaitingCycle();
        },
        Qt::QueuedConnection);
    launch(t);
}

void CUpLoadDlg::launch(UploadThread *t)
{
    m_thread = t;
    m_live = true;
    m_threadEpoch = m_epoch;
    t->start(QThread::TimeCriticalPriority);
}

void CUpLoadDlg::startWaitingCycle()
{
    // A cycle asked for while a stopped transfer was still ending starts once it has ended.
    if (!m_thread && m_startWaiting) {
        m_startWaiting = false;
        beginStart();
    }
}

void CUpLoadDlg::threadEnded()
{
    UploadThread *t = m_thread;
    m_thread = nullptr;
    m_live = false;
    // It has sent its last report: the thread is returning.
    t->wait();
    delete t;
}

void CUpLoadDlg::startDone(bool ok)
{
    if (!ok) {
        m_idle = true;
        emit cycleNotStarted();
        return;
    }
    m_secondBytes = 0;
    m_still.start();
    m_speedTimer.start();
    if (!startNext())
        m_idle = true;
}

bool CUpLoadDlg::startNext()
{
    if (!m_list)
        return false;
    for (size_t i = 0; i < m_list->size(); ++i) {
        const CPhotoRecord &r = *(*m_list)[i];
        if (r.bvalue == 1 && r.status == CPhotoRecord::Waiting) {
            launch(int(i));
            return true;
        }
    }
    return false;
}

void CUpLoadDlg::launch(int index)
{
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    r.status = CPhotoRecord::Uploading;
    r.channel = 0;
    m_running = &r;
    m_changed = false;
    UploadThread::Job job;
    job.post = FormPost::editor(m_target.server.host(), m_target.server.port());
    job.agent = (m_target.programDir + QStringLiteral("Atrium.exe")).toLocal8Bit();
    job.photo = r.FileClass != 4;
    job.source = r.srcFile;
    // Without an order folder there is nowhere to put the copy, and nothing is sent.
    if (!m_target.orderFolder.isEmpty())
        job.copy = m_target.orderFolder + QStringLiteral("photo/%1.jpg").arg(index);
    job.remote = r.dstFile;
    job.width = r.SizeW;
    job.height = r.SizeH;
    job.unit = r.unit;
    auto *t = new UploadThread(std::move(job));
    connect(
        t, &UploadThread::begun, this,
        [this, t](qint64 total, const QString &name) {
            if (t == m_thread && m_live)
                transferBegun(total, name);
        },
        Qt::QueuedConnection);
    connect(
        t, &UploadThread::progressed, this,
        [this, t] {
            if (t != m_thread)
                return;
            const qint64 n = t->takeProgress();
            if (m_live)
                transferProgress(n);
        },
        Qt::QueuedConnection);
    connect(
        t, &UploadThread::done, this,
        [this, t](bool ok, bool) {
            if (t != m_thread)
                return;
            const bool live = m_live;
            const bool current = m_threadEpoch == m_epoch;
            threadEnded();
            CPhotoRecord *rec = current ? m_running : nullptr;
            m_running = nullptr;
            // A record that changed on the way is sent again, whatever the transfer said.
            const bool uploaded = ok && !m_changed;
            m_changed = false;
            int at = -1;
            if (rec && m_list)
                for (size_t i = 0; i < m_list->size(); ++i)
                    if ((*m_list)[i].get() == rec)
                        at = int(i);
            if (at >= 0) {
                rec->channel = -1;
                rec->status = uploaded ? CPhotoRecord::Uploaded : CPhotoRecord::Waiting;
                if (uploaded)
                    writeStatus(at);
                // A drop asked for while it was on its way takes effect now.
                if (m_session)
                    m_session->photoUploadEnded(at);
                if (uploaded)
                    emit recordUploaded(at);
                else
                    emit attemptFailed(at);
            }
            if (live)
                transferDone(uploaded);
            startWaitingCycle();
        },
        Qt::QueuedConnection);
    launch(t);
}

void CUpLoadDlg::transferBegun(qint64 total, const QString &name)
{
    m_total = total;
    m_done = 0;
    m_name->setText(name);
    m_amount->setText(amountText(0, total));
    m_bar->setRange(0, int(std::clamp<qint64>(total / 1000, 1, INT_MAX)));
    m_bar->setValue(0);
    showView();
}

void CUpLoadDlg::transferProgress(qint64 bytes)
{
    m_done += bytes;
    m_secondBytes += bytes;
    m_amount->setText(amountText(m_done, m_total));
    m_bar->setValue(int(std::clamp<qint64>(m_done / 1000, 0, m_bar->maximum())));
}

void CUpLoadDlg::transferDone(bool ok)
{
    const bool records = m_list && !m_list->empty();
    if (ok) {
        clearChannel();
        if (!records) {
            m_idle = true;
            return;
        }
        ++m_finished;
        m_state->setText(QString::asprintf("上传..%d%%", int(qint64(m_finished) * 100 / qint64(m_list->size()))));
        if (!anyWanted()) {
            m_idle = true;
            if (m_notify)
                emit allUploaded();
            return;
        }
        if (!startNext())
            m_idle = true;
        return;
    }
    if (!records) {
        m_idle = true;
        clearChannel();
        return;
    }
    if (++m_failures < m_delays.failuresBeforeRest) {
        if (!startNext())
            m_idle = true;
        return;
    }
    // The shop or the line is in trouble: a rest, then a cycle from the start.
    m_idle = true;
    m_failures = 0;
    m_restTimer.start();
}

void CUpLoadDlg::letGo()
{
    if (m_thread && m_live) {
        m_live = false;
        m_thread->abort();
    }
    clearChannel();
}

void CUpLoadDlg::pause()
{
    m_restTimer.stop();
    m_startWaiting = false;
    letGo();
    m_idle = true;
}

void CUpLoadDlg::cancel()
{
    pause();
    // Whatever the stopped transfer reports belongs to a list that is gone.
    ++m_epoch;
    m_running = nullptr;
    m_changed = false;
    if (m_list)
        m_list->clear();
    m_speedTimer.stop();
    clearTexts();
}

void CUpLoadDlg::clearChannel()
{
    m_total = 0;
    m_done = 0;
    m_name->clear();
    m_amount->clear();
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    showView();
}

void CUpLoadDlg::clearTexts()
{
    m_run->clear();
    m_memo->clear();
    m_state->clear();
    m_speed->clear();
    m_smallText = kIdleText;
    m_average = 0;
    m_secondBytes = 0;
    clearChannel();
}

// ---------------------------------------------------------------------------------------------
// The speed display

double CUpLoadDlg::nextAverage(double average, qint64 bytes)
{
    const double kb = double(bytes) * 0.001;
    double a = kb >= average ? kb : (kb + average) * 0.5;
    if (a < 0.1)
        a = 0;
    return a;
}

QString CUpLoadDlg::speedText(double average)
{
    const double shown = average * 1.1;
    if (average >= 35)
        return QString::asprintf("上传速度:%.2fkb/秒(网速好)", shown);
    if (average >= 15)
        return QString::asprintf("上传速度:%.2fkb/秒(网速中等)", shown);
    return QString::asprintf("上传速度:%.2fkb/秒(网速差!网络电视,下载都有影响!)", shown);
}

void CUpLoadDlg::speedTick()
{
    m_average = nextAverage(m_average, m_secondBytes);
    const QString text = speedText(m_average);
    m_speed->setText(text);
    m_state->setText(text);
    if (m_secondBytes > 0) {
        m_smallText = QString::asprintf("%.2fkb", m_average * 1.1);
        m_still.start();
    } else {
        m_smallText = kIdleText;
        if (!m_still.isValid())
            m_still.start();
        else if (m_still.elapsed() >= m_delays.stillStopMs)
            m_speedTimer.stop();
    }
    m_secondBytes = 0;
    update();
}

// ---------------------------------------------------------------------------------------------
// The window

void CUpLoadDlg::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (m_large)
        return;
    QPainter p(this);
    p.setPen(QColor(138, 15, 246));
    p.setFont(dialogFont(16, QFont::Black));
    p.drawText(QRect(QPoint(-6, 0), QPoint(69, 49)), Qt::AlignCenter | Qt::TextSingleLine, m_smallText);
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

#include "cuploaddlg.moc"

#include "photouploadcycle.h"

#include "editsession.h"
#include "formpost.h"
#include "httptransfer.h"
#include "layerrecord.h"
#include "pagerecord.h"
#include "photoreencode.h"
#include "profile.h"
#include "uploadaccount.h"
#include "uploadlistfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace {

// The name after the last separator, the server's or ours.
QString lastName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

constexpr uint kAppended = 0x81a;
constexpr uint kChanged = 0x7f2;

} // namespace

PhotoUploadCycle::PhotoUploadCycle(const UploadDelays &delays, QObject *parent)
    : QObject(parent), m_delays(delays), m_jobs(this)
{
    // Precise: a coarse timer may fire 5 % early, and the rest is at least its five seconds.
    m_speedTimer.setTimerType(Qt::PreciseTimer);
    m_restTimer.setTimerType(Qt::PreciseTimer);
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    m_speedTimer.setInterval(std::max(1, m_delays.speedMs));
    connect(&m_speedTimer, &QTimer::timeout, this, &PhotoUploadCycle::speedTick);
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(std::max(0, m_delays.restMs));
    connect(&m_restTimer, &QTimer::timeout, this, &PhotoUploadCycle::startCycle);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(std::max(0, m_delays.retryMs));
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_notify && m_idle)
            startCycle();
    });
}

PhotoUploadCycle::~PhotoUploadCycle()
{
    // A transfer ends at its next chunk; a cycle start may wait on the shop for its time-outs.
    // Either is let go and ends by itself.
    if (m_transfer)
        m_transfer->abort();
    m_jobs.stop();
}

PhotoUploadCycle::Target PhotoUploadCycle::target() const
{
    return m_target;
}

void PhotoUploadCycle::attachSession(EditSession *session)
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
    connect(session, &EditSession::photoRelinked, this, &PhotoUploadCycle::photoChanged);
    connect(session, &EditSession::photoWantedChanged, this, [this](int index, bool wanted) {
        if (!wanted) {
            photoRemoved(index);
            return;
        }
        writeStatus(index);
        if (m_idle)
            startCycle();
    });
    connect(session, &EditSession::photoUploadStopRequested, this, [this](int index) {
        if (index >= 0 && index == indexOf(m_running))
            stopRunning();
    });
    connect(session, &EditSession::released, this, &PhotoUploadCycle::cancel);
}

void PhotoUploadCycle::takeTarget()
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

bool PhotoUploadCycle::appendOrderFile(const QString &source, const QString &remote)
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

void PhotoUploadCycle::dropOrderFiles()
{
    if (!m_list)
        return;
    if (m_running && m_running->FileClass == 4) {
        // Its report comes back to a record that is gone.
        m_running = nullptr;
        if (m_transfer)
            m_transfer->abort();
    }
    std::erase_if(*m_list, [this](const std::unique_ptr<CPhotoRecord> &r) {
        if (r->FileClass != 4)
            return false;
        m_missing.erase(r.get());
        return true;
    });
    emit orderFilesDropped();
}

void PhotoUploadCycle::setNotify(bool on)
{
    m_notify = on;
    if (!on && m_retryTimer.isActive()) {
        m_retryTimer.stop();
        m_nextAttempt = QDateTime();
        if (m_trouble != Trouble::None)
            setStateText(troubleShortText());
    }
}

void PhotoUploadCycle::stopRunning()
{
    // Even a transfer that has already said "uploaded" sent what the record no longer is.
    m_changed = true;
    if (m_transfer)
        m_transfer->abort();
}

int PhotoUploadCycle::indexOf(const CPhotoRecord *record) const
{
    if (!m_list || !record)
        return -1;
    for (size_t i = 0; i < m_list->size(); ++i)
        if ((*m_list)[i].get() == record)
            return int(i);
    return -1;
}

bool PhotoUploadCycle::anyWanted() const
{
    if (!m_list)
        return false;
    return std::any_of(m_list->begin(), m_list->end(), [](const std::unique_ptr<CPhotoRecord> &r) {
        return r->bvalue == 1 && r->status != CPhotoRecord::Uploaded;
    });
}

void PhotoUploadCycle::writeStatus(int index)
{
    takeTarget();
    if (!m_list || index < 0 || index >= int(m_list->size()) || m_target.photoListPath.isEmpty())
        return;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    if (r.FileClass == 4)
        return; // order files are not in the photo list file
    ProfileBatch batch;
    UploadListFile::saveEntry(m_target.photoListPath, r, index + 1, true);
    // The wanted flag goes with the state: a photo taken out of the product (a drop undone, a
    // print photo deleted) does not travel with the order, nor come back when the order is
    // continued; one put back is wanted again.
    Profile::writeInt(m_target.photoListPath, QString::number(index + 1), QStringLiteral("bvalue"), r.bvalue);
    batch.commit();
}

// ---------------------------------------------------------------------------------------------
// The placement notices

void PhotoUploadCycle::photoChanged(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    m_missing.erase(&r);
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

void PhotoUploadCycle::photoRemoved(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    r.bvalue = 0;
    if (&r == m_running)
        stopRunning();
    writeStatus(index);
    if (m_idle)
        startCycle();
}

bool PhotoUploadCycle::handleMessage(uint message, qintptr wParam, qintptr lParam)
{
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

void PhotoUploadCycle::photoAppended(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    // The order's file, not that of the cycle before: the first print photo of an order comes
    // before any cycle of it.
    takeTarget();
    if (!m_target.photoListPath.isEmpty())
        UploadListFile::saveEntry(m_target.photoListPath, *(*m_list)[size_t(index)], index + 1, false);
    if (m_idle)
        startCycle();
}

// ---------------------------------------------------------------------------------------------
// The cycle

template <class Work> void PhotoUploadCycle::runJob(Work &&work)
{
    m_busy = true;
    // The channel is held by one job at a time: a job started while a stopped one is still
    // winding down waits on its own thread until that one has given the channel up.
    std::shared_ptr<std::mutex> channel = m_channel;
    m_jobs.start(
        [channel, work = std::forward<Work>(work)](auto report) mutable {
            const std::lock_guard hold(*channel);
            work(report);
        },
        QThread::TimeCriticalPriority);
}

void PhotoUploadCycle::startCycle()
{
    if (!m_idle)
        return;
    m_idle = false;
    m_finished = 0;
    m_failures = 0;
    m_missing.clear();
    m_restTimer.stop();
    m_retryTimer.stop();
    beginStart();
}

void PhotoUploadCycle::beginStart()
{
    takeTarget();
    if (!m_list || m_list->empty()) {
        m_idle = true;
        if (m_notify)
            m_retryTimer.start();
        emit cycleNotStarted();
        return;
    }
    const FormPost post = FormPost::editor(m_target.server.host(), m_target.server.port());
    const bool queryAccount = !m_accountChecked;
    const QString dateFolder = m_target.dateFolder;
    const QString runNumber = m_target.runNumber;
    runJob([this, post, queryAccount, dateFolder, runNumber](auto report) {
        bool accountOk = !queryAccount;
        bool ok = false;
        QString reply;
        try {
            if (queryAccount) {
                reply = post.post(QString::fromLatin1(UploadAccount::kPath), QStringLiteral("runnumber=") + runNumber);
                FtpAccount ignored;
                accountOk = UploadAccount::applyReply(reply, &ignored);
            }
            if (accountOk)
                ok = HttpTransfer::createDirectories(post, dateFolder, runNumber, &reply);
        } catch (...) {
            ok = false;
        }
        const bool reached = !reply.isEmpty();
        report([this, ok, accountOk, reached] {
            m_busy = false;
            if (accountOk)
                m_accountChecked = true;
            startDone(ok, reached);
        });
    });
}

void PhotoUploadCycle::startDone(bool ok, bool reached)
{
    if (!ok) {
        m_idle = true;
        if (m_notify)
            m_retryTimer.start();
        setTrouble(reached ? Trouble::Refused : Trouble::Unreachable, m_notify ? m_delays.retryMs : -1);
        emit cycleNotStarted();
        return;
    }
    clearTrouble();
    m_secondBytes = 0;
    m_still.start();
    m_speedTimer.start();
    if (!startNext())
        m_idle = true;
}

bool PhotoUploadCycle::startNext()
{
    if (!m_list)
        return false;
    for (size_t i = 0; i < m_list->size(); ++i) {
        const CPhotoRecord &r = *(*m_list)[i];
        if (r.bvalue != 1 || r.status != CPhotoRecord::Waiting || m_missing.count(&r))
            continue;
        if (!QFileInfo(r.srcFile).isFile()) {
            // Without its file the record would fail for ever and the order wait with it.
            m_missing.insert(&r);
            QMetaObject::invokeMethod(
                this,
                [this, rec = &r] {
                    const int at = indexOf(rec);
                    if (at >= 0 && m_missing.count(rec))
                        emit sourceMissing(at);
                },
                Qt::QueuedConnection);
            continue;
        }
        launch(int(i));
        return true;
    }
    return false;
}

int PhotoUploadCycle::missingRecord() const
{
    if (!m_list)
        return -1;
    for (size_t i = 0; i < m_list->size(); ++i) {
        const CPhotoRecord *r = (*m_list)[i].get();
        if (m_missing.count(r) && r->bvalue == 1 && r->status != CPhotoRecord::Uploaded)
            return int(i);
    }
    return -1;
}

bool PhotoUploadCycle::findMissing(int index, const QString &folder)
{
    if (!m_list || index < 0 || index >= int(m_list->size()) || folder.isEmpty())
        return false;
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    // A placed photo: the session relinks its layer, and the record follows (photoRelinked).
    if (m_session && r.FileClass != 4)
        m_session->relinkMissingPhotos(folder);
    if (!QFileInfo(r.srcFile).isFile()) {
        const QString name = QFileInfo(r.srcFile).fileName();
        const QString candidate = QDir(folder).filePath(name);
        if (name.isEmpty() || !QFileInfo(candidate).isFile())
            return false;
        r.srcFile = QDir::cleanPath(candidate);
    }
    m_missing.erase(&r);
    photoChanged(index);
    return true;
}

QString PhotoUploadCycle::recordName(int index) const
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return QString();
    const CPhotoRecord &r = *(*m_list)[size_t(index)];
    if (m_session && r.FileClass != 4) {
        const PageList &pages = m_session->pages();
        auto placed = [index](const CLayerRecord *l) {
            return l && l->uploadindex == index && !l->photofile.isEmpty();
        };
        for (int n = 1; n <= pages.pageCount(); ++n) {
            const CPageRecord *p = pages.page(n);
            for (const auto &l : p->layers)
                if (placed(l.get()))
                    return QFileInfo(l->photofile).fileName();
            if (placed(p->background.get()))
                return QFileInfo(p->background->photofile).fileName();
        }
    }
    return QFileInfo(r.srcFile).fileName();
}

void PhotoUploadCycle::leaveOut(int index)
{
    if (!m_list || index < 0 || index >= int(m_list->size()))
        return;
    m_missing.erase((*m_list)[size_t(index)].get());
    if (m_session && (*m_list)[size_t(index)]->FileClass != 4)
        m_session->setPhotoWanted(index, false); // it tells this object back
    if ((*m_list)[size_t(index)]->bvalue == 1)
        photoRemoved(index);
}

void PhotoUploadCycle::launch(int index)
{
    CPhotoRecord &r = *(*m_list)[size_t(index)];
    r.status = CPhotoRecord::Uploading;
    r.channel = 0;
    m_running = &r;
    m_changed = false;
    const FormPost post = FormPost::editor(m_target.server.host(), m_target.server.port());
    auto transfer = std::make_shared<HttpTransfer>(post);
    transfer->setUserAgent((m_target.programDir + QStringLiteral("Atrium.exe")).toLocal8Bit());
    m_transfer = transfer;
    const bool photo = r.FileClass != 4;
    const QString source = r.srcFile;
    // Without an order folder there is nowhere to put the copy, and nothing is sent.
    const QString copy =
        m_target.orderFolder.isEmpty() ? QString() : m_target.orderFolder + QStringLiteral("photo/%1.jpg").arg(index);
    const QString remote = r.dstFile;
    const double width = r.SizeW, height = r.SizeH;
    const int unit = r.unit;
    runJob([this, transfer, photo, source, copy, remote, width, height, unit](auto report) {
        // Progress is summed here and fetched by the owner, so a transfer of 256-byte chunks
        // does not flood its event queue.
        auto pending = std::make_shared<std::atomic<qint64>>(0);
        auto posted = std::make_shared<std::atomic_bool>(false);
        transfer->setProgress([&report, this, pending, posted](qint64 n) {
            pending->fetch_add(n);
            if (!posted->exchange(true))
                report([this, pending, posted] {
                    posted->store(false);
                    transferProgress(pending->exchange(0));
                });
        });
        bool ok = false;
        try {
            QString file = source;
            if (photo) {
                PhotoReencode::reencode(source, copy, width, height, unit);
                file = copy;
            }
            const qint64 total = QFileInfo(file).size();
            const QString name = lastName(file);
            report([this, total, name] { transferBegun(total, name); });
            ok = transfer->send(file, remote);
        } catch (...) {
            ok = false;
        }
        transfer->setProgress(nullptr);
        // Not a byte of a file that has some went: the shop could not be reached.
        const bool reached = ok || transfer->bytesSent() > 0 || QFileInfo(photo ? copy : source).size() <= 0;
        report([this, ok, reached] { transferEnded(ok, reached); });
    });
}

void PhotoUploadCycle::transferBegun(qint64 total, const QString &name)
{
    m_total = total;
    m_done = 0;
    m_name = name;
    emit channelChanged();
}

void PhotoUploadCycle::transferProgress(qint64 bytes)
{
    if (bytes > 0 && m_trouble != Trouble::None) {
        clearTrouble();
        m_still.start();
        m_speedTimer.start();
    }
    m_done += bytes;
    m_secondBytes += bytes;
    emit channelChanged();
}

void PhotoUploadCycle::transferEnded(bool ok, bool reached)
{
    m_busy = false;
    m_transfer.reset();
    CPhotoRecord *rec = m_running;
    m_running = nullptr;
    // A record that changed on the way is sent again, whatever the transfer said.
    const bool changed = m_changed;
    const bool uploaded = ok && !changed;
    m_changed = false;
    const int at = indexOf(rec);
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
    if (ok)
        clearTrouble();
    else if (!reached && !changed && rec)
        setTrouble(Trouble::Unreachable, 0); // the next attempt follows at once
    transferDone(uploaded);
}

void PhotoUploadCycle::transferDone(bool ok)
{
    const bool records = m_list && !m_list->empty();
    if (ok) {
        clearChannel();
        if (!records) {
            m_idle = true;
            return;
        }
        ++m_finished;
        setStateText(QString::asprintf("上传..%d%%", int(qint64(m_finished) * 100 / qint64(m_list->size()))));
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
    setTrouble(Trouble::Resting, m_delays.restMs);
}

void PhotoUploadCycle::letGo()
{
    if (m_busy) {
        m_busy = false;
        if (m_transfer)
            m_transfer->abort();
        m_transfer.reset();
        m_jobs.stop();
        // The stopped attempt is a failed one: its record waits for a later cycle.
        CPhotoRecord *rec = m_running;
        m_running = nullptr;
        m_changed = false;
        if (const int at = indexOf(rec); at >= 0) {
            rec->channel = -1;
            rec->status = CPhotoRecord::Waiting;
            if (m_session)
                m_session->photoUploadEnded(at);
            emit attemptFailed(at);
        }
    }
    clearChannel();
}

void PhotoUploadCycle::pause()
{
    m_restTimer.stop();
    m_retryTimer.stop();
    letGo();
    m_idle = true;
}

void PhotoUploadCycle::cancel()
{
    // Whatever the stopped transfer carried belongs to a list that is going.
    m_running = nullptr;
    m_changed = false;
    pause();
    m_missing.clear();
    if (m_list)
        m_list->clear();
    m_speedTimer.stop();
    clearTexts();
}

// ---------------------------------------------------------------------------------------------
// The display

void PhotoUploadCycle::setStateText(const QString &text)
{
    m_stateText = text;
    emit displayChanged();
}

void PhotoUploadCycle::setTrouble(Trouble trouble, int retryInMs)
{
    m_trouble = trouble;
    m_nextAttempt = retryInMs >= 0 ? QDateTime::currentDateTime().addMSecs(retryInMs) : QDateTime();
    // Nothing moves: the speed is not the line's fault, and the display says what is.
    m_speedTimer.stop();
    m_average = 0;
    m_secondBytes = 0;
    m_speedLabel.clear();
    m_smallText = trouble == Trouble::Unreachable ? QStringLiteral("连接失败") : idleText();
    setStateText(troubleShortText());
}

void PhotoUploadCycle::clearTrouble()
{
    if (m_trouble == Trouble::None)
        return;
    m_trouble = Trouble::None;
    m_nextAttempt = QDateTime();
    m_smallText = idleText();
    setStateText(QString());
}

QString PhotoUploadCycle::troubleText(Trouble trouble, const QDateTime &nextAttempt)
{
    QString what;
    switch (trouble) {
    case Trouble::None:
        return QString();
    case Trouble::Unreachable:
        what = QStringLiteral("无法连接到网店服务器(网络不通,或服务器暂时无法访问),照片和订单文件暂时传不上去。");
        break;
    case Trouble::Refused:
        what = QStringLiteral("网店服务器暂时没有接受上传,照片和订单文件暂时传不上去。");
        break;
    case Trouble::Resting:
        what = QStringLiteral("多次上传都没有成功,网络或网店服务器可能有问题。");
        break;
    }
    // What is wrong, then on a line of its own what the program does about it.
    if (!nextAttempt.isValid())
        return what + QStringLiteral("\n下次上传时程序会再试。");
    return what +
           QStringLiteral("\n程序会自动重试,下次尝试时间:%1").arg(nextAttempt.toString(QStringLiteral("HH:mm:ss")));
}

QString PhotoUploadCycle::troubleShortText(Trouble trouble, const QDateTime &nextAttempt)
{
    QString what;
    switch (trouble) {
    case Trouble::None:
        return QString();
    case Trouble::Unreachable:
        what = QStringLiteral("连接不上网店服务器");
        break;
    case Trouble::Refused:
        what = QStringLiteral("网店服务器暂不接受上传");
        break;
    case Trouble::Resting:
        what = QStringLiteral("多次上传失败");
        break;
    }
    if (!nextAttempt.isValid())
        return what + QStringLiteral(",下次上传时再试");
    return what + QStringLiteral(",%1自动重试").arg(nextAttempt.toString(QStringLiteral("HH:mm:ss")));
}

void PhotoUploadCycle::clearChannel()
{
    m_total = 0;
    m_done = 0;
    m_name.clear();
    emit channelChanged();
}

void PhotoUploadCycle::clearTexts()
{
    m_stateText.clear();
    m_speedLabel.clear();
    m_smallText = idleText();
    m_average = 0;
    m_secondBytes = 0;
    m_trouble = Trouble::None;
    m_nextAttempt = QDateTime();
    clearChannel();
    emit displayChanged();
    emit textsCleared();
}

double PhotoUploadCycle::nextAverage(double average, qint64 bytes)
{
    const double kb = double(bytes) * 0.001;
    double a = kb >= average ? kb : (kb + average) * 0.5;
    if (a < 0.1)
        a = 0;
    return a;
}

QString PhotoUploadCycle::speedText(double average)
{
    const double shown = average * 1.1;
    if (average >= 35)
        return QString::asprintf("上传速度:%.2fkb/秒(网速好)", shown);
    if (average >= 15)
        return QString::asprintf("上传速度:%.2fkb/秒(网速中等)", shown);
    return QString::asprintf("上传速度:%.2fkb/秒(网速差!网络电视,下载都有影响!)", shown);
}

QString PhotoUploadCycle::smallSpeedText(double average)
{
    const double shown = std::clamp(average * 1.1, 0.0, 999999.0);
    return shown < 10000 ? QString::asprintf("%.2fkb", shown) : QString::asprintf("%.0fkb", shown);
}

QStringList PhotoUploadCycle::smallSpeedWorstCases()
{
    // The widest of each form: eight is the widest digit in the fonts we draw with.
    return {QStringLiteral("8888.88kb"), QStringLiteral("888888kb")};
}

void PhotoUploadCycle::speedTick()
{
    if (m_idle) {
        // Nothing is on its way: no speed to show, least of all a bad line's.
        m_speedTimer.stop();
        m_smallText = m_trouble == Trouble::Unreachable ? m_smallText : idleText();
        emit displayChanged();
        return;
    }
    m_average = nextAverage(m_average, m_secondBytes);
    m_speedLabel = speedText(m_average);
    m_stateText = m_speedLabel;
    if (m_secondBytes > 0) {
        m_smallText = smallSpeedText(m_average);
        m_still.start();
    } else {
        m_smallText = idleText();
        if (!m_still.isValid())
            m_still.start();
        else if (m_still.elapsed() >= m_delays.stillStopMs)
            m_speedTimer.stop();
    }
    m_secondBytes = 0;
    emit displayChanged();
}

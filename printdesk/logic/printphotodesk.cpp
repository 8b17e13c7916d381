#include "printphotodesk.h"

#include "layerrules.h"
#include "printstatistics.h"

#include <QMetaObject>

#include <algorithm>

PrintSize PrintSize::ofEntry(const Catalogue &catalogue, int index)
{
    PrintSize s;
    if (index < 0 || index >= catalogue.size())
        return s;
    const CatalogueEntry &e = catalogue.at(index);
    s.pcode = e.pcode;
    s.index = index;
    s.width = e.x;
    s.height = e.y;
    s.unit = 0;
    return s;
}

PrintSize PrintSize::freeSize(const Catalogue &catalogue, int index, float width, float height, int unit)
{
    PrintSize s = ofEntry(catalogue, index);
    if (s.pcode.isEmpty())
        s.pcode = QLatin1String(CatalogueEntry::kFreeSizeCode);
    s.width = width;
    s.height = height;
    s.unit = unit == 0 ? 0 : 1;
    return s;
}

PrintPhotoDesk::PrintPhotoDesk(QObject *parent) : QObject(parent) {}

void PrintPhotoDesk::setOrder(const QString &dateFolder, const QString &runNumber, const QString &pcode, int makeNumber)
{
    m_dateFolder = dateFolder;
    m_runNumber = runNumber;
    m_pcode = pcode;
    m_makeNumber = makeNumber;
}

void PrintPhotoDesk::setUpload(MessageSink dialog, PhotoList *list)
{
    m_dialog = std::move(dialog);
    m_list = list;
}

void PrintPhotoDesk::setCurrent(int index)
{
    if (m_photos.isEmpty())
        index = -1;
    else
        index = std::clamp(index, 0, count() - 1);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}

const PrintPhotoEntry *PrintPhotoDesk::currentPhoto() const
{
    return m_current >= 0 && m_current < count() ? &m_photos.at(m_current) : nullptr;
}

void PrintPhotoDesk::notify(unsigned message, qintptr wParam, qintptr lParam)
{
    if (m_dialog)
        m_dialog(message, wParam, lParam);
}

void PrintPhotoDesk::addRecord(PrintPhotoEntry &photo)
{
    photo.uploadindex = -1;
    if (!m_list)
        return;
    auto r = std::make_unique<CPhotoRecord>();
    const int index = int(m_list->size());
    r->srcFile = photo.srcfile;
    r->dstFile = QStringLiteral("%1\\%2\\photo\\").arg(m_dateFolder, m_runNumber) + QString::number(index) +
                 QStringLiteral(".jpg");
    r->FileClass = 0;
    r->SizeW = std::min(photo.SizeW, photo.SizeH);
    r->SizeH = std::max(photo.SizeW, photo.SizeH);
    r->unit = photo.unit;
    r->pageindex = 0;
    r->bvalue = 1;
    r->status = CPhotoRecord::Waiting;
    r->layerindex = 0;
    m_list->push_back(std::move(r));
    photo.uploadindex = index;
    notify(kMsgFullWrite, index, kPrintPhoto);
}

void PrintPhotoDesk::recordChanged(const PrintPhotoEntry &photo)
{
    if (!m_list || photo.uploadindex < 0 || photo.uploadindex >= int(m_list->size()))
        return;
    CPhotoRecord &r = *(*m_list)[size_t(photo.uploadindex)];
    r.SizeW = std::min(photo.SizeW, photo.SizeH);
    r.SizeH = std::max(photo.SizeW, photo.SizeH);
    r.unit = photo.unit;
    notify(kMsgRecordChanged, photo.uploadindex, kPrintPhoto);
}

QList<int> PrintPhotoDesk::import(const QStringList &files, const PrintSize &size, int quantity)
{
    QList<int> added;
    quantity = std::clamp(quantity, 0, kMaxNumber);
    m_lastQuantity = quantity;
    const int before = count();
    for (const QString &file : files) {
        if (file.isEmpty() || count() >= kMaxPhotos)
            continue;
        const bool listed = std::any_of(m_photos.cbegin(), m_photos.cbegin() + before, [&](const PrintPhotoEntry &p) {
            return p.srcfile.compare(file, Qt::CaseInsensitive) == 0;
        });
        if (listed)
            continue;
        PrintPhotoEntry p;
        p.srcfile = file;
        p.productid = size.pcode;
        p.productindex = size.index;
        p.SizeW = size.width;
        p.SizeH = size.height;
        p.unit = size.unit;
        p.number = quantity;
        m_photos.append(p);
        addRecord(m_photos.last());
        added.append(count() - 1);
    }
    if (added.isEmpty())
        return added;
    recordChanged(m_photos[added.last()]);
    emit listChanged();
    if (m_current < 0)
        setCurrent(0);
    return added;
}

bool PrintPhotoDesk::copyCurrent()
{
    if (m_current < 0)
        return false;
    PrintPhotoEntry copy = m_photos.at(m_current);
    const int at = m_current + 1;
    m_photos.insert(at, copy);
    addRecord(m_photos[at]);
    emit listChanged();
    setCurrent(at);
    return true;
}

bool PrintPhotoDesk::deleteCurrent()
{
    if (m_current < 0)
        return false;
    const int record = m_photos.at(m_current).uploadindex;
    m_photos.removeAt(m_current);
    if (record >= 0)
        notify(kMsgRecordChanged, record, record);
    emit listChanged();
    const int next = std::min(m_current, count() - 1);
    m_current = -2; // reported even when the index stays
    setCurrent(next);
    return true;
}

bool PrintPhotoDesk::assignSize(PrintPhotoEntry &photo, const PrintSize &size)
{
    const bool changed = photo.SizeW != size.width || photo.SizeH != size.height || photo.unit != size.unit;
    photo.productid = size.pcode;
    photo.productindex = size.index;
    photo.SizeW = size.width;
    photo.SizeH = size.height;
    photo.unit = size.unit;
    photo.rcDst = PixRect();
    if (changed)
        recordChanged(photo);
    return changed;
}

bool PrintPhotoDesk::setSize(int index, const PrintSize &size)
{
    if (index < 0 || index >= count())
        return false;
    const bool changed = assignSize(m_photos[index], size);
    emit photoChanged(index);
    return changed;
}

void PrintPhotoDesk::applySizeToFollowing(int from)
{
    if (from < 0 || from >= count())
        return;
    const PrintPhotoEntry &p = m_photos.at(from);
    const PrintSize size{p.productid, p.productindex, p.SizeW, p.SizeH, p.unit};
    for (int i = from; i < count(); ++i) {
        assignSize(m_photos[i], size);
        emit photoChanged(i);
    }
}

void PrintPhotoDesk::applyToFollowing(int from, const Apply &apply)
{
    if (from < 0 || from >= count())
        return;
    for (int i = from; i < count(); ++i) {
        PrintPhotoEntry &p = m_photos[i];
        if (apply.number)
            p.number = std::clamp(*apply.number, 0, kMaxNumber);
        if (apply.operate) {
            p.operate = *apply.operate == 2 ? 2 : 1;
            p.rcDst = PixRect();
        }
        if (apply.size)
            assignSize(p, *apply.size);
        emit photoChanged(i);
    }
}

void PrintPhotoDesk::turnLeft()
{
    if (m_current < 0)
        return;
    PrintPhotoEntry &p = m_photos[m_current];
    p.angle = layerrules::turnLeft(p.angle);
    p.rcDst = PixRect();
    emit photoChanged(m_current);
}

void PrintPhotoDesk::turnRight()
{
    if (m_current < 0)
        return;
    PrintPhotoEntry &p = m_photos[m_current];
    p.angle = layerrules::turnRight(p.angle);
    p.rcDst = PixRect();
    emit photoChanged(m_current);
}

void PrintPhotoDesk::setOperate(int operate)
{
    if (m_current < 0 || m_photos.at(m_current).operate == operate || (operate != 1 && operate != 2))
        return;
    PrintPhotoEntry &p = m_photos[m_current];
    p.operate = operate;
    p.rcDst = PixRect();
    emit photoChanged(m_current);
}

void PrintPhotoDesk::addNumber(int delta)
{
    if (m_current < 0)
        return;
    setNumber(m_photos.at(m_current).number + delta);
}

void PrintPhotoDesk::setNumber(int number)
{
    if (m_current < 0)
        return;
    number = std::clamp(number, 0, kMaxNumber);
    if (m_photos.at(m_current).number == number)
        return;
    m_photos[m_current].number = number;
    emit photoChanged(m_current);
}

void PrintPhotoDesk::setFrame(const QRect &frame)
{
    if (m_current < 0)
        return;
    m_photos[m_current].rcDst = PixRect::fromQRect(frame);
    emit photoChanged(m_current);
}

printlayout::Placement PrintPhotoDesk::layOut(const QSize &area, const QSize &photo)
{
    if (m_current < 0)
        return {};
    PrintPhotoEntry &p = m_photos[m_current];
    printlayout::Placement placed = printlayout::place(area, photo, p.SizeW, p.SizeH, p.operate);
    // A stored frame is kept as it is; one that no longer fits the view (the window changed
    // size since) is placed anew.
    const QRect view(QPoint(0, 0), placed.view.size());
    if (p.rcDst.isNull() || !view.contains(p.rcDst.toQRect()))
        p.rcDst = PixRect::fromQRect(placed.frame);
    else
        placed.frame = p.rcDst.toQRect();
    p.rate = float(placed.rate);
    p.editpw = placed.view.width();
    p.editph = placed.view.height();
    return placed;
}

QString PrintPhotoDesk::statistics() const
{
    return printstatistics::text(m_photos);
}

QString PrintPhotoDesk::printList() const
{
    return printstatistics::printList(m_photos, m_pcode);
}

void PrintPhotoDesk::restore(const QList<PrintPhotoEntry> &photos)
{
    m_photos = photos.mid(0, kMaxPhotos);
    for (PrintPhotoEntry &p : m_photos) {
        p.number = std::clamp(p.number, 0, kMaxNumber);
        if (m_list && (p.uploadindex < 0 || p.uploadindex >= int(m_list->size()) ||
                       (*m_list)[size_t(p.uploadindex)]->srcFile != p.srcfile))
            addRecord(p);
    }
    emit listChanged();
    m_current = -2;
    setCurrent(0);
}

void PrintPhotoDesk::release()
{
    m_photos.clear();
    emit listChanged();
    m_current = -2;
    setCurrent(-1);
}

#pragma once
// The print photos of a photo-print product and everything done to them: import, size, crop
// mode, crop frame, turns, quantity, copy, delete, settings applied to the following photos, and
// the summaries. The window shows it and turns the customer's input into its calls.
//
// Every print photo has a photo record in the editor's upload list, so that it is re-encoded for
// its print size and uploaded in the background. The list and the upload dialog belong to the
// editor; after a change of the list the dialog is told through the message sink it handed in,
// called directly on this thread:
//   0x81a (record index, -2)             a record was appended: its first, full write;
//   0x7f2 (record index, -2)             the photo's print size or unit changed; the record in
//                                        the list already holds the new size;
//   0x7f2 (record index, record index)   the photo was deleted: its record is no longer wanted.
// Without a sink nobody is told; the records are in the list all the same.
#include "messagesink.h"
#include "photorecord.h"
#include "printcatalogue.h"
#include "printlayout.h"
#include "printphotoentry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

// A print size as the customer picks it: a catalogue entry, or the free size with its sides and
// unit.
struct PrintSize
{
    QString pcode;
    int index = -1; // in the catalogue
    float width = 0.0f;
    float height = 0.0f;
    int unit = 0; // 0 inches, 1 centimetres

    static PrintSize ofEntry(const Catalogue &catalogue, int index);
    static PrintSize freeSize(const Catalogue &catalogue, int index, float width, float height, int unit);
};

class PrintPhotoDesk : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned kMsgFullWrite = 0x81a;
    static constexpr unsigned kMsgRecordChanged = 0x7f2;
    static constexpr qintptr kPrintPhoto = -2;
    // A quantity is at most this.
    static constexpr int kMaxNumber = 100000;
    // What one import takes at most; more files than that are not listed.
    static constexpr int kMaxPhotos = 100000;

    explicit PrintPhotoDesk(QObject *parent = nullptr);

    // The order's date folder, run number and product code name the remote files and the print
    // list; the make number is kept only.
    void setOrder(const QString &dateFolder, const QString &runNumber, const QString &pcode, int makeNumber);
    QString dateFolder() const { return m_dateFolder; }
    QString runNumber() const { return m_runNumber; }
    QString pcode() const { return m_pcode; }
    int makeNumber() const { return m_makeNumber; }

    void setUpload(MessageSink dialog, PhotoList *list);
    PhotoList *uploadList() const { return m_list; }

    void setCatalogue(const Catalogue &catalogue) { m_catalogue = catalogue; }
    const Catalogue &catalogue() const { return m_catalogue; }

    const QList<PrintPhotoEntry> &photos() const { return m_photos; }
    int count() const { return int(m_photos.size()); }
    // -1 exactly while the list is empty.
    int current() const { return m_current; }
    void setCurrent(int index);
    const PrintPhotoEntry *currentPhoto() const;
    int lastQuantity() const { return m_lastQuantity; }

    // Appends a print photo per file, of `size` and `quantity` each; a file already listed before
    // this import (its path the same without regard to case) is skipped, one named twice in this
    // import is listed twice. Gives the indexes of the new photos.
    QList<int> import(const QStringList &files, const PrintSize &size, int quantity);
    // A copy of the current photo right after it, with a record of its own; it becomes current.
    bool copyCurrent();
    // Removes the current photo; the photo after it, or the new last one, becomes current.
    bool deleteCurrent();

    // Gives photo i a new size and an empty crop frame. True when a side or the unit changed.
    bool setSize(int index, const PrintSize &size);
    // The size, code and unit of photo `from` go to it and every photo after it.
    void applySizeToFollowing(int from);
    // The apply-to-following dialog's choices: each set one goes to photo `from` and every photo
    // after it.
    struct Apply
    {
        std::optional<int> number;
        std::optional<int> operate;
        std::optional<PrintSize> size;
    };
    void applyToFollowing(int from, const Apply &apply);

    // The current photo.
    void turnLeft();
    void turnRight();
    void setOperate(int operate);
    void addNumber(int delta);
    void setNumber(int number);
    void setFrame(const QRect &frame);

    // Where the current photo is shown in `area` (`photo`: its size as shown, turned): an empty
    // crop frame is placed and kept, `rate`, `editpw` and `editph` take the shown values. The
    // placement's frame is the photo's frame.
    printlayout::Placement layOut(const QSize &area, const QSize &photo);

    QString statistics() const;
    QString printList() const;

    // Every photo goes; current -1.
    void release();
    // The photos as an edit file kept them (an order continued): they replace the list and the
    // first becomes current. A photo whose record is not in the upload list gets a new one.
    void restore(const QList<PrintPhotoEntry> &photos);

signals:
    // Photos were added, removed or reordered.
    void listChanged();
    // A field of photo i changed.
    void photoChanged(int index);
    void currentChanged(int index);

private:
    void addRecord(PrintPhotoEntry &photo);
    // The photo's record takes its print size and unit; the dialog is told to send it again.
    void recordChanged(const PrintPhotoEntry &photo);
    void notify(unsigned message, qintptr wParam, qintptr lParam);
    bool assignSize(PrintPhotoEntry &photo, const PrintSize &size);

    QString m_dateFolder, m_runNumber, m_pcode;
    int m_makeNumber = 0;
    MessageSink m_dialog;
    PhotoList *m_list = nullptr;
    Catalogue m_catalogue;
    QList<PrintPhotoEntry> m_photos;
    int m_current = -1;
    int m_lastQuantity = 1;
};

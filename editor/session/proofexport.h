#pragma once
// The proof PDF of a product: every page composed as it will be printed, at the product's size
// and 300 dpi for the pictures, with plain texts written as text, one PDF page per sheet (two
// facing pages side by side as one sheet, as the editor shows them).
//
// The pages' records are copied on the window thread (snapshot()); the PDF is composed and
// written on a worker thread from the copy, so the customer can go on editing. The worker reports
// with queued signals and stops at the next page when cancelled; the file is written whole or not
// at all.
#include "coords.h"
#include "detachedjobs.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CPageRecord;
class EditSession;
// One PDF page: one page alone, or two facing pages.
struct ProofSheet
{
    int first = 0;         // page number (1 = the cover)
    int second = 0;        // the right page of a spread; 0 for a page alone
    bool leftPage = false; // a page alone: decorated as the left page of a spread (gutter on the right)
    bool operator==(const ProofSheet &) const = default;
};

// What the worker composes: copies of the pages' records and what the editor decorates them with.
struct ProofSource
{
    std::vector<std::shared_ptr<CPageRecord>> pages; // page 1 first
    QSizeF inches{8, 10};                            // one page's size on paper
    bool facing = false;                             // two-page spreads with their decoration
    // The spread shading pictures as the template holds them, and the page height on screen they
    // are shown against (their width grows with the page height from it); null: no shading.
    QImage leftShading, rightShading;
    int screenPageHeight = 0;
    int dpi = 300;
};

class ProofExport : public QObject
{
    Q_OBJECT
public:
    explicit ProofExport(QObject *parent = nullptr);
    ~ProofExport() override; // cancels the worker, which then ends by itself after its sheet

    // The sheets of a product in print order. Single pages: one sheet each. Facing pages: the cover
    // alone (a right page), then pages 2 and 3, 4 and 5, ... side by side, an inner page without
    // partner alone, and the back cover alone (a left page); every page on exactly one sheet, so
    // an odd page count does not print the back cover twice as the page turns show it.
    static QList<ProofSheet> sheets(int pageCount, bool facing);
    // One page's pixel size at the source's resolution.
    static QSize pagePixels(const ProofSource &source);
    // Copies the open product's pages, size and spread decoration. `screenPageHeight` is the height
    // of the page rectangle the editor shows.
    static ProofSource snapshot(const EditSession &session, int screenPageHeight);
    // Page `number` composed at the source's resolution with its spread decoration, without its
    // texts (the PDF draws them itself, as text); `scale` receives the page's display scales.
    static QImage composePage(const ProofSource &source, int number, bool leftPage, DisplayScale *scale = nullptr);

    // Composes and writes the whole PDF to `path` on the calling thread. `progress` gets the sheets
    // done and their count after each sheet; a set `cancel` stops before the next sheet. False
    // (the file as it was, nothing left beside it) when cancelled or not written.
    static bool write(const ProofSource &source, const QString &path, const std::atomic_bool *cancel = nullptr,
                      const std::function<void(int, int)> &progress = {});

    // --- on a worker ---
    // Starts writing; false while a PDF is being written.
    bool start(ProofSource source, const QString &path);
    // Asks the worker to stop; finished() follows with cancelled set.
    void cancel();
    bool isRunning() const { return m_running; }
    QString path() const { return m_path; }

signals:
    // `done` of `total` sheets are composed.
    void progress(int done, int total);
    // The worker has ended: `ok` when the file was written, `cancelled` when the customer stopped it.
    void finished(bool ok, bool cancelled, const QString &path);

private:
    void onWorkerEnded(bool ok);

    bool m_running = false;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QString m_path;
    DetachedJobs m_jobs{this}; // last: its line is cut first when this object goes
};

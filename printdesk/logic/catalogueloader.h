#pragma once
// The catalogue thread: downloads "product.ini" and reads it, off the window thread, then hands
// the entries to the thread that owns the loader. Each start runs as a detached job; when
// starts overlap, the catalogue of the latest start is the one reported last and kept, an earlier
// one that finishes later is dropped.
#include "detachedjobs.h"
#include "formpost.h"
#include "printcatalogue.h"
#include "printinstallation.h"

#include <QObject>

#include <memory>

class CatalogueLoader : public QObject
{
    Q_OBJECT
public:
    explicit CatalogueLoader(QObject *parent = nullptr);
    ~CatalogueLoader() override;

    void start(const FormPost &post, const PrintInstallation &installation);
    // Some start has not reported yet.
    bool isRunning() const { return m_pending > 0; }

signals:
    // `downloaded`: the reply was a whole catalogue and replaced the file.
    void loaded(const Catalogue &catalogue, bool downloaded);

private:
    struct Files;
    std::shared_ptr<Files> m_files;
    int m_started = 0;
    int m_reported = 0;
    int m_pending = 0;
    DetachedJobs m_jobs{this}; // last: its line is cut first when the loader goes
};

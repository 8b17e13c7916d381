#include "catalogueloader.h"

#include <QMutex>

// What the jobs of one loader share: downloads into the same file are written one after the other.
struct CatalogueLoader::Files
{
    QMutex mutex;
};

CatalogueLoader::CatalogueLoader(QObject *parent) : QObject(parent), m_files(std::make_shared<Files>()) {}

CatalogueLoader::~CatalogueLoader() = default;

void CatalogueLoader::start(const FormPost &post, const PrintInstallation &installation)
{
    const int generation = ++m_started;
    ++m_pending;
    const std::shared_ptr<Files> files = m_files;
    const QString path = installation.cataloguePath();
    const QString storeId = installation.storeId();
    const QString password = installation.storePassword();
    m_jobs.start([this, files, post, path, storeId, password, generation](auto report) {
        bool downloaded;
        Catalogue catalogue;
        {
            QMutexLocker lock(&files->mutex);
            downloaded = PrintCatalogue::download(post, storeId, password, path);
            catalogue = PrintCatalogue::load(path);
        }
        report([this, catalogue, downloaded, generation] {
            --m_pending;
            if (generation < m_reported)
                return;
            m_reported = generation;
            emit loaded(catalogue, downloaded);
        });
    });
}

#include "catalogueloader.h"

#include <QMetaObject>
#include <QMutex>
#include <QThreadPool>

// What a worker shares with the loader: the loader while it lives.
struct CatalogueLoader::Link
{
    QMutex mutex;
    CatalogueLoader *owner = nullptr; // null once the loader is gone
    // Downloads into the same file are written one after the other.
    QMutex fileMutex;
};

CatalogueLoader::CatalogueLoader(QObject *parent) : QObject(parent), m_link(std::make_shared<Link>())
{
    m_link->owner = this;
}

CatalogueLoader::~CatalogueLoader()
{
    QMutexLocker lock(&m_link->mutex);
    m_link->owner = nullptr;
}

void CatalogueLoader::start(const FormPost &post, const PrintInstallation &installation)
{
    const int generation = ++m_started;
    ++m_pending;
    const std::shared_ptr<Link> link = m_link;
    const QString path = installation.cataloguePath();
    const QString storeId = installation.storeId();
    const QString password = installation.storePassword();
    QThreadPool::globalInstance()->start([link, post, path, storeId, password, generation] {
        bool downloaded;
        Catalogue catalogue;
        {
            QMutexLocker files(&link->fileMutex);
            downloaded = PrintCatalogue::download(post, storeId, password, path);
            catalogue = PrintCatalogue::load(path);
        }
        QMutexLocker lock(&link->mutex);
        if (CatalogueLoader *owner = link->owner)
            QMetaObject::invokeMethod(
                owner,
                [owner, catalogue, downloaded, generation] {
                    --owner->m_pending;
                    if (generation < owner->m_reported)
                        return;
                    owner->m_reported = generation;
                    emit owner->loaded(catalogue, downloaded);
                },
                Qt::QueuedConnection);
    });
}

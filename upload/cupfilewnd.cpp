/*
 * A widget that keeps its data directory behind a private pointer, normalized when set.
 */
#include "cupfilewnd.h"

#include "paths.h"

struct CUpFileWnd::Private
{
    QString dataPath;
};

CUpFileWnd::CUpFileWnd(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>()) {}

// Defaulted here because unique_ptr needs the complete Private to delete it.
CUpFileWnd::~CUpFileWnd() = default;

void CUpFileWnd::SetDataPath(const QString &dataPath)
{
    d->dataPath = dataPath.isEmpty() ? QString() : paths::withSlash(paths::normalize(dataPath));
}

QString CUpFileWnd::dataPath() const
{
    return d->dataPath;
}

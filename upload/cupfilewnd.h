#pragma once
// The upload queue window that SendQueue exports to the main program. The main program's host
// dialog owns it. The queue itself lives behind the private pointer.
#include "sendqueue_export.h"

#include <QString>
#include <QWidget>
#include <memory>

class SENDQUEUE_EXPORT CUpFileWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CUpFileWnd(QWidget *parent = nullptr);
    ~CUpFileWnd() override;

    // The data directory (ends with '/') whose order index files the queue reads.
    void SetDataPath(const QString &dataPath);
    QString dataPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

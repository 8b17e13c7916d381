#include "queueitem.h"

QString QueueItem::remotePath() const
{
    return dateFolder + u'\\' + runNumber + u'\\' + fileName;
}

QString QueueItem::directoryList() const
{
    return dateFolder + u';' + orderDirectory();
}

QString QueueItem::orderDirectory() const
{
    return dateFolder + u'\\' + runNumber + u'\\';
}

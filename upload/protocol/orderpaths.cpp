#include "orderpaths.h"

#include "datadir.h"

QString OrderPaths::dateFolderOf(const QString &runNumber)
{
    return DataDir::dateFolderFromRunNumber(runNumber);
}

OrderPaths OrderPaths::ofRunNumber(const QString &runNumber, const QString &fileName)
{
    return {dateFolderOf(runNumber), runNumber, fileName};
}

bool OrderPaths::isValid() const
{
    // Plain names hold neither "/" nor the server's separator, the backslash.
    return DataDir::isPlainName(dateFolder) && DataDir::isPlainName(runNumber) && DataDir::isPlainName(fileName);
}

QString OrderPaths::remotePath() const
{
    return dateFolder + u'\\' + runNumber + u'\\' + fileName;
}

QString OrderPaths::directoryList() const
{
    return dateFolder + u';' + orderDirectory();
}

QString OrderPaths::orderDirectory() const
{
    return dateFolder + u'\\' + runNumber + u'\\';
}

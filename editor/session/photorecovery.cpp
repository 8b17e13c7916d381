#include "photorecovery.h"

#include "editsession.h"
#include "paths.h"
#include "pickers.h"
#include "prompter.h"

#include <QHash>

namespace photorecovery {

Outcome offer(EditSession &session)
{
    const int missing = session.missingPhotoCount();
    if (missing == 0)
        return {0, 0};
    if (!prompter().askYesNo(QStringLiteral("提示"), QStringLiteral("有%1张照片找不到了,要找回吗?").arg(missing)))
        return {0, missing};
    return find(session);
}

Outcome find(EditSession &session)
{
    const int before = session.missingPhotoCount();
    if (before == 0)
        return {0, 0};
    const QString folder = pickers().folder(QStringLiteral("请选择丢失的照片现在所在的文件夹"), QString());
    if (folder.isEmpty())
        return {0, before};
    QHash<QString, QString> files;
    for (const EditSession::FoundPhoto &f : session.findMissingPhotos(folder)) {
        if (f.path.isEmpty())
            continue;
        // A file of another name is taken only when the customer says it is the photo.
        if (f.how == photofind::How::Renamed &&
            !prompter().askYesNo(QStringLiteral("提示"),
                                 QStringLiteral("没有找到照片“%1”,但“%2”的大小和拍摄时间与它相同,要用它吗?")
                                     .arg(f.name, paths::fileName(f.path)),
                                 Prompter::No))
            continue;
        files.insert(f.missing, f.path);
    }
    const int relinked = session.relinkFoundPhotos(files);
    const int left = session.missingPhotoCount();
    prompter().inform(QStringLiteral("提示"), QStringLiteral("已找回%1张,仍缺%2张").arg(relinked).arg(left));
    return {relinked, left};
}

} // namespace photorecovery

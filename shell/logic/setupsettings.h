#pragma once
// The rules of the settings dialog: where the data directory goes, which retention days are
// allowed, and what accepting the dialog writes and creates.
#include "programsettings.h"

#include <QString>
#include <QStringList>

class SetupSettings
{
public:
    static constexpr int kMinDays = 30;
    static constexpr int kMaxDays = 1000;
    // The data directory's limit, in GBK bytes like every length the program keeps on disk.
    static constexpr int kMaxPathBytes = 255;
    // "param.ini" is read back through a buffer of this many bytes, its terminator included.
    static constexpr int kReadBackBytes = ProgramSettings::kStringBuffer;

    static QString folderCaption() { return QStringLiteral("选择编辑数据存放路径"); }
    static QString badFolderMessage() { return QStringLiteral("选择的目录必须是正常带盘符的本地硬盘路劲,比如d:\\等"); }
    static QString emptyFolderMessage() { return QStringLiteral("软件编辑数据存放目录不能为空,必须是有效的目录"); }
    static QString rangeMessage();
    static QString lengthMessage();
    static QString unreadableFolderMessage()
    {
        return QStringLiteral("选择的目录路径太长或含有不支持的字符,请选择路径较短的其他目录");
    }

    // The data directory for a chosen folder: the folder + "lumivane/", with doubled separators
    // collapsed (the root "/" gives "/lumivane/"). Empty when the choice is not an absolute local
    // folder (a cancelled chooser gives no folder at all).
    static QString candidateFolder(const QString &chosen);
    // True when `dir`, written into "param.ini", reads back as it is: every character has a GBK
    // form and the GBK text fits the read buffer.
    static bool readsBackWhole(const QString &dir);
    static bool validDays(int days) { return days >= kMinDays && days <= kMaxDays; }

    // The folders created under the data directory, one level each, in this order.
    static QStringList dataFolders();

    // After OK: writes `reservedday` and `workpath` where the settings are kept (SettingsPlace:
    // "param.ini" of the program directory, or the per-user copy when that cannot be written),
    // then creates the data folders. True when they were written somewhere.
    static bool apply(const QString &programDir, const QString &dataDir, int days);
};

#pragma once
// The program folder and the data folder of a main window test, as installed and set up against
// devshop: param.ini naming the shop and the data folder, the data folders as the settings dialog
// leaves them, and a font list of one font the machine has. The settings' cache is forgotten.
#include "profile.h"
#include "setupsettings.h"
#include "testfiles.h"

#include <QDir>
#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>

// Below `root`: "prog/" and "data/lumivane/" (into `programDir` and `dataDir`), for the shop's
// HTTP port `shopPort`; `moreParams` are further lines of param.ini's [main] ("key=value\r\n").
inline void installProgram(const QString &root, int shopPort, QString *programDir, QString *dataDir,
                           const QString &moreParams = {})
{
    *programDir = root + "/prog/";
    *dataDir = root + "/data/lumivane/";
    ASSERT_TRUE(QDir().mkpath(*programDir));
    for (const QString &f : SetupSettings::dataFolders())
        ASSERT_TRUE(QDir().mkpath(*dataDir + f));
    ASSERT_TRUE(writeFile(*programDir + "param.ini",
                          (QStringLiteral("[main]\r\nweb=127.0.0.1\r\nwebport=%1\r\nhttpport=%1\r\nworkpath=%2\r\n")
                               .arg(QString::number(shopPort), *dataDir) +
                           moreParams)
                              .toUtf8()));
    ASSERT_TRUE(writeFile(*programDir + "fontsys.zel", ("[" + QFontDatabase::families().value(0) + "]").toUtf8()));
    Profile::forgetAll();
}

#pragma once
// The fixture of the edit-file tests: one order folder of 2019-1-7 in a temporary data directory,
// and files written there as raw GBK text behind the profile cache's back.
#include "gbk.h"
#include "profile.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class OrderFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_datePath = m_dir.path() + QStringLiteral("/orderpath/2019-1-7/");
        m_run = QStringLiteral("20190107001");
        m_orderFolder = m_datePath + m_run + u'/';
        ASSERT_TRUE(QDir().mkpath(m_orderFolder));
    }

    static void writeRaw(const QString &path, const QString &text)
    {
        ASSERT_TRUE(writeFile(path, gbk::encode(text)));
        Profile::forget(path);
    }

    QTemporaryDir m_dir;
    QString m_datePath, m_run, m_orderFolder;
};

#pragma once
// The fixture of the package tests: a data directory with its template root, a scripted user, and
// the package message as the user sees it.
#include "scripteduser.h"
#include "templatepackage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString kMaker = QStringLiteral("www.maker.test");

// A package message as the scripted prompter records it.
inline QString shown(const QString &text)
{
    return TemplatePackage::failureCaption() + QStringLiteral(": ") + text;
}

class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_data = m_tmp.path() + QStringLiteral("/data/");
        ASSERT_TRUE(QDir().mkpath(m_data + QStringLiteral("templet")));
        setPrompter(&m_prompter);
    }
    void TearDown() override { setPrompter(nullptr); }

    QString zipPath(const QString &name = QStringLiteral("T100.zip")) const { return m_data + "templet/" + name; }
    QString folder() const { return m_data + QStringLiteral("templet/T100/"); }

    QTemporaryDir m_tmp;
    QString m_data;
    ScriptedPrompter m_prompter;
};

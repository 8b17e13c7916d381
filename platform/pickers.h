#pragma once
// File, folder and colour choosers.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

class Pickers
{
public:
    virtual ~Pickers() = default;
    // Empty list: cancelled.
    virtual QStringList openFiles(QWidget *parent, const QString &caption, const QString &startDir,
                                  const QString &filter, bool multiple) = 0;
    // Empty: cancelled.
    virtual QString folder(QWidget *parent, const QString &caption, const QString &startDir) = 0;
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
};

class QtPickers : public Pickers
{
public:
    QStringList openFiles(QWidget *parent, const QString &caption, const QString &startDir, const QString &filter,
                          bool multiple) override;
    QString folder(QWidget *parent, const QString &caption, const QString &startDir) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
};

// Test double: queued answers, recorded requests. Nothing queued = cancelled.
class ScriptedPickers : public Pickers
{
public:
    struct Asked
    {
        QString kind; // "files", "folder", "color"
        QString caption, startDir, filter;
    };
    QStringList openFiles(QWidget *parent, const QString &caption, const QString &startDir, const QString &filter,
                          bool multiple) override;
    QString folder(QWidget *parent, const QString &caption, const QString &startDir) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;

    void queueFiles(const QStringList &f) { m_files.append(f); }
    void queueFolder(const QString &f) { m_folders.append(f); }
    void queueColor(std::optional<QColor> c) { m_colors.append(c); }
    QList<Asked> asked;

private:
    QList<QStringList> m_files;
    QStringList m_folders;
    QList<std::optional<QColor>> m_colors;
};

Pickers &pickers();
void setPickers(Pickers *p); // nullptr restores the Qt one

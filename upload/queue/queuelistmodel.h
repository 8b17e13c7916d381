#pragma once
// One list of the upload queue: its orders and, for each, the text of its status column. Row i
// of a list control on this model always shows item i.
#include "queueitem.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QueueListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { RunNumberColumn, StateColumn, TimeColumn, ColumnCount };

    // `headers`: the three column titles.
    explicit QueueListModel(const QStringList &headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QueueItem &item(int row) const { return m_rows.at(row).item; }
    QString state(int row) const { return m_rows.at(row).state; }
    void setState(int row, const QString &state);
    void setLocalMd5(int row, const QString &md5) { m_rows[row].item.localMd5 = md5; }
    // The row of the same order index entry; -1 when none.
    int find(const QueueItem &item) const;

    void append(const QueueItem &item, const QString &state);
    void prepend(const QueueItem &item, const QString &state);
    QueueItem take(int row);
    void clear();
    QList<QueueItem> items() const;

private:
    struct Row
    {
        QueueItem item;
        QString state;
    };
    void insertRow(int at, const QueueItem &item, const QString &state);

    QStringList m_headers;
    QList<Row> m_rows;
};

#include "queuelistmodel.h"

QueueListModel::QueueListModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent), m_headers(headers)
{
}

int QueueListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueueListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const Row &r = m_rows.at(index.row());
    switch (index.column()) {
    case RunNumberColumn:
        return r.item.runNumber;
    case StateColumn:
        return r.state;
    case TimeColumn:
        return r.item.orderTime;
    default:
        return {};
    }
}

QVariant QueueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_headers.value(section);
}

void QueueListModel::setState(int row, const QString &state)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].state == state)
        return;
    m_rows[row].state = state;
    const QModelIndex cell = index(row, StateColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int QueueListModel::find(const QueueItem &item) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).item.sameEntry(item))
            return i;
    }
    return -1;
}

void QueueListModel::insertRow(int at, const QueueItem &item, const QString &state)
{
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, Row{item, state});
    endInsertRows();
}

void QueueListModel::append(const QueueItem &item, const QString &state)
{
    insertRow(int(m_rows.size()), item, state);
}

void QueueListModel::prepend(const QueueItem &item, const QString &state)
{
    insertRow(0, item, state);
}

QueueItem QueueListModel::take(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    QueueItem item = m_rows.takeAt(row).item;
    endRemoveRows();
    return item;
}

void QueueListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QList<QueueItem> QueueListModel::items() const
{
    QList<QueueItem> out;
    out.reserve(m_rows.size());
    for (const Row &r : m_rows)
        out.append(r.item);
    return out;
}

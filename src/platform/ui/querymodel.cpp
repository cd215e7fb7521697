#include "platform/ui/querymodel.h"

#include "platform/app/guard.h"

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setDataSource(DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &DataSource::dataSetChanged, this, &QueryModel::rebuild);
    rebuild();
}

void QueryModel::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    m_ownColumns = !columns.isEmpty();
    rebuild();
}

void QueryModel::connectQuery()
{
    Query *q = query();
    if (q == m_connected)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_connected = q;
    if (!q)
        return;
    m_connections << connect(q, &Query::rowsFetched, this, [this](int first, int last) {
        if (first != m_rows)
            return rebuild();
        beginInsertRows({}, first, last);
        m_rows = last + 1;
        endInsertRows();
    }) << connect(q, &Query::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        ++m_rows;
        endInsertRows();
    }) << connect(q, &Query::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        --m_rows;
        endRemoveRows();
    }) << connect(q, &Query::fieldPropertiesChanged, this, [this] {
        if (!m_ownColumns)
            return rebuild();
        m_fieldsResolved = false;
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }) << connect(q, &Query::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void QueryModel::rebuild()
{
    beginResetModel();
    connectQuery();
    m_fieldsResolved = false;
    Query *q = query();
    m_rows = q && q->isActive() ? q->loadedRowCount() : 0;
    if (!m_ownColumns) {
        m_columns.clear();
        if (q && q->isActive()) {
            for (Field *f : q->fields()) {
                if (!f->isVisible())
                    continue;
                Column c;
                c.fieldName = f->fieldName();
                if (f->kind() == FieldKind::Number)
                    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
                m_columns << c;
            }
        }
    }
    endResetModel();
}

void QueryModel::resolveFields() const
{
    const Query *q = query();
    m_fieldIndex.assign(m_columns.size(), -1);
    for (int c = 0; c < m_columns.size(); ++c)
        if (const Field *f = q->findField(m_columns.at(c).fieldName))
            m_fieldIndex[c] = f->index();
    m_fieldsResolved = true;
}

Field *QueryModel::fieldAt(int column) const
{
    Query *q = query();
    if (!q || !q->isActive() || column < 0 || column >= m_columns.size())
        return nullptr;
    if (!m_fieldsResolved || m_fieldIndex.size() != size_t(m_columns.size()))
        resolveFields();
    const int index = m_fieldIndex[column];
    return index >= 0 && index < q->fieldCount() ? q->field(index) : nullptr;
}

QString QueryModel::displayText(int row, int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->displayTextOf(query()->valueAt(row, f->index())) : QString();
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    const Field *f = fieldAt(index.column());
    if (!f || !index.isValid())
        return {};
    const QVariant v = query()->valueAt(index.row(), f->index());
    switch (role) {
    case Qt::DisplayRole:
        return f->displayTextOf(v);
    case Qt::EditRole:
        if (f->kind() == FieldKind::Text || f->kind() == FieldKind::LongText)
            return f->mask().isEmpty() ? v.toString() : f->mask().toEditText(v.toString());
        return f->textOf(v);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(index.column()).alignment);
    case Qt::ToolTipRole:
        return f->kind() == FieldKind::LongText ? f->displayTextOf(v) : QVariant();
    default:
        return {};
    }
}

bool QueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = fieldAt(index.column());
    if (role != Qt::EditRole || !f)
        return false;
    Query *q = query();
    return guarded([&] {
        q->setCurrentRow(index.row());
        if (f->editText() == value.toString() && !q->isEditing())
            return;
        if (!m_source->edit())
            return;
        f->setEditText(value.toString());
    });
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole) {
        if (!m_columns.at(section).title.isEmpty())
            return m_columns.at(section).title;
        const Field *f = fieldAt(section);
        return f ? f->displayLabel() : m_columns.at(section).fieldName;
    }
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field *f = fieldAt(index.column());
    if (!m_readOnly && f && !f->isReadOnly() && !m_columns.at(index.column()).readOnly &&
        f->kind() != FieldKind::Blob)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    const Query *q = query();
    // A read the lost session cut short is read again by the user's next action, never by
    // the view on its own: a session that cannot be opened again would say so at every paint.
    return !parent.isValid() && q && q->isActive() && !q->fetchedAll() && !q->readCutShort();
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    Query *q = query();
    guarded([q] { q->fetchMore(q->fetchBatch()); });
}

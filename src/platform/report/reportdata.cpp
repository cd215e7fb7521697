#include "platform/report/reportdata.h"

#include "platform/db/displayformat.h"
#include "platform/db/query.h"

namespace report {

int QueryReportData::rowCount()
{
    if (!m_query || !m_query->isActive())
        return 0;
    return m_query->recordCount();
}

int QueryReportData::fieldIndex(const QString &name) const
{
    if (!m_query || !m_query->isActive())
        return -1;
    const Field *f = m_query->findField(name);
    return f ? f->index() : -1;
}

QVariant QueryReportData::value(int row, int field) const
{
    return m_query->valueAt(row, field);
}

QString QueryReportData::text(int row, int field) const
{
    return m_query->field(field)->displayTextOf(m_query->valueAt(row, field));
}

int TableReportData::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TableReportData::text(int row, int field) const
{
    const QVariant v = value(row, field);
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return fmt::plainNumber(v.toDouble());
    case QMetaType::QDate:
        return fmt::dateText(v.toDate());
    case QMetaType::QDateTime:
        return fmt::dateTimeText(v.toDateTime());
    default:
        return v.toString();
    }
}

QVariant RowView::value(const QString &field) const
{
    if (!isValid())
        return {};
    const int i = m_data->fieldIndex(field);
    return i < 0 ? QVariant() : m_data->value(m_row, i);
}

QString RowView::text(const QString &field) const
{
    if (!isValid())
        return {};
    const int i = m_data->fieldIndex(field);
    return i < 0 ? QString() : m_data->text(m_row, i);
}

} // namespace report

#include "platform/db/datasource.h"

DataSource::DataSource(QObject *parent, Query *dataSet) : QObject(parent)
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    if (m_dataSet)
        m_dataSet->detachDataSource(this);
}

void DataSource::setDataSet(Query *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_dataSet)
        m_dataSet->detachDataSource(this);
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->attachDataSource(this);
        m_connections << connect(dataSet, &Query::opened, this, &DataSource::dataSetChanged)
                      << connect(dataSet, &Query::closed, this, &DataSource::dataSetChanged)
                      << connect(dataSet, &Query::rowsReset, this, &DataSource::dataSetChanged)
                      << connect(dataSet, &Query::stateChanged, this, &DataSource::stateChanged)
                      << connect(dataSet, &Query::currentRowChanged, this,
                                 [this] { Q_EMIT recordChanged(nullptr); })
                      << connect(dataSet, &Query::rowChanged, this,
                                 [this](int row) {
                                     // While the row is edited its values change one field
                                     // at a time, and fieldChanged tells which.
                                     if (m_dataSet && row == m_dataSet->currentRow() &&
                                         !m_dataSet->isEditing())
                                         Q_EMIT recordChanged(nullptr);
                                 })
                      << connect(dataSet, &Query::fieldChanged, this,
                                 [this](Field *field) {
                                     Q_EMIT fieldChanged(field);
                                     Q_EMIT recordChanged(field);
                                 })
                      << connect(dataSet, &Query::fieldPropertiesChanged, this,
                                 &DataSource::fieldChanged);
    }
    Q_EMIT dataSetChanged();
}

void DataSource::forgetDataSet()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = nullptr;
}

DataSetState DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : DataSetState::Inactive;
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit)
        return false;
    m_dataSet->edit();
    return m_dataSet->isEditing();
}

void DataSource::updateRecord()
{
    const QList<DataLink *> links = m_links;
    for (DataLink *l : links)
        l->updateData();
}

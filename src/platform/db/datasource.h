#pragma once

#include "platform/db/query.h"

#include <QObject>
#include <QPointer>

// A control bound to a data source; before a post the source asks each link to hand its
// pending text to its field (which may throw, stopping the post).
class DataLink
{
public:
    virtual ~DataLink() = default;
    virtual void updateData() = 0;
};

// Links controls and grids to a query and tells them of changes.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr, Query *dataSet = nullptr);
    ~DataSource() override;

    Query *dataSet() const { return m_dataSet; }
    void setDataSet(Query *dataSet);
    DataSetState state() const;
    // Drops the query without telling the controls (it is being destroyed).
    void forgetDataSet();
    // Typing in a bound control puts the query in edit state when this is on (default).
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // Puts the query in edit state if allowed; false when it is not (and nothing changed).
    bool edit();

    void addLink(DataLink *link) { m_links.append(link); }
    void removeLink(DataLink *link) { m_links.removeAll(link); }
    // The "update record" step: every bound control hands its pending text to its field.
    void updateRecord();

Q_SIGNALS:
    void dataSetChanged();           // another query, opened, closed or rows reset
    void stateChanged();
    // The current row moved or its values changed: as a whole (null), or only `field` was set.
    void recordChanged(Field *field);
    void fieldChanged(Field *field); // one field of the current row was set, or its properties

private:
    QPointer<Query> m_dataSet;
    QList<DataLink *> m_links;
    QList<QMetaObject::Connection> m_connections;
    bool m_autoEdit = true;
};

#pragma once

#include "platform/db/datasource.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

// The record navigator, reduced to what the module's windows use: a button that adds a row
// after the last one (rows read top down, as they were entered) and a button that deletes the
// current row (asking first only when confirmDelete is on). Each button is enabled when its
// action is possible.
class DbNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DbNavigator(QWidget *parent = nullptr);
    ~DbNavigator() override;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    QToolButton *insertButton() const { return m_insert; }
    QToolButton *deleteButton() const { return m_delete; }

    void insertRecord();
    void deleteRecord();

private:
    void updateButtons();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QToolButton *m_insert;
    QToolButton *m_delete;
    bool m_confirmDelete = true;
};

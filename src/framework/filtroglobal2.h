#pragma once

#include "framework/browseservices.h"
#include "framework/filtrodialog.h"

class DataSource;
class DbComboBox;
class DbCtrlGrid;
class DbEdit;
class DbNavigator;
class Field;
class QLabel;
class Query;
class UpdateSql;
struct QueryParam;

// Layout of the criteria filter dialog: OK and Cancela on top, the navigator that inserts and
// deletes criteria rows, and the control grid of the rows (connector, column, comparison, two
// values) over the in-memory criteria table.
class TCF_FiltroGlobal2 : public FilterDialogBase
{
    Q_OBJECT
public:
    explicit TCF_FiltroGlobal2(QWidget *parent = nullptr);

    QWidget *Panel1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    DbNavigator *DBNavigator1;
    DbCtrlGrid *DBCtrlGrid1;
    DbComboBox *DBComboBox3;
    DbComboBox *DBComboBox1;
    DbComboBox *DBComboBox2;
    DbEdit *DBEdit1;
    DbEdit *DBEdit2;
    Query *Q_Criterio;
    DataSource *DS_Criterio;
    UpdateSql *Upd_Criterio;
    Query *QryTeste;

protected:
    void retranslate() override;
};

// The criteria filter dialog (TF_FiltroGlobal2). Filtro shows it over the browse query; OK
// turns the rows into the query's WHERE part (between the marker lines, before a title
// click's sort), tests the statement and applies it. A value the user typed only ever enters
// the statement as a literal of its column's kind. A criterion that cannot be written, or a
// statement the database refuses, leaves the query as it was and the dialog open.
class TF_FiltroGlobal2 : public TCF_FiltroGlobal2, public CriteriaFilterDialog
{
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget *parent = nullptr);
    ~TF_FiltroGlobal2() override;

    Query *criteria() override { return Q_Criterio; }
    void Filtro(Query *MTable) override;
    bool OK() const override { return m_ok; }

    // The comparisons, in the order the pick list offers them.
    static QStringList operatorItems();

    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void Q_CriterioNewRecord(Query *DataSet);
    // The comparison of the current row changed: the values it does not use are emptied.
    virtual void OperadorChange(Field *Sender);

private:
    // The statement with the rows' condition in place of the previous one, tested and
    // applied to the browse query; false (after telling the user) when it could not be.
    bool aplicaFiltro();
    QStringList conditionLines() const;
    QString valuePart(const QString &operador, const QString &valor1, const QString &valor2,
                      const Field *field) const;
    // Only the values the row's comparison uses can be typed.
    void updateValueEdits();

    QString CampoDefault;
    QList<QueryParam> ParametersValues;
    Query *m_table = nullptr;
    bool m_ok = false;
};

#pragma once

#include "framework/entrygrid5.h"

#include <QPointer>

class DataSource;
class QAction;
class DbGrid;
class DbText;
class QLabel;
class QLineEdit;
class Query;
class SpeedButton;
class TF_PropriedadeRuralDetalhe;
class UpdateSql;
struct DbGridCell;

// Layout of the rural property browse window: the rancher selector over the grid of the
// rancher's properties, the block button, and the queries of the window.
class TCF_PropriedadeRural : public TF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TCF_PropriedadeRural(QWidget *parent = nullptr);

    SpeedButton *B_Bloquear;
    // Exports the listed properties' positions (GeoJSON); its menu item repeats it.
    SpeedButton *B_Geolocalizacao;
    QAction *Geolocalizacao1;
    QWidget *Panel1;
    QLabel *Label1;
    QLineEdit *Edit1;
    SpeedButton *SpeedButton12;
    DbText *DBText1;
    QWidget *Panel2;
    DbGrid *DBGrid1;

    Query *Q_Entidade;
    DataSource *DS_Entidade;
    Query *Q_Tipo_Entidade;
    Query *Q_HistoricoBloqueioPropriedade;
    UpdateSql *UPD_BloqueioPropriedade;
    DataSource *DS_HistoricoBloqueioPropriedade;
    Query *Q_Permissao;
    Query *Q_VerificaBloqueio;
    Query *Q_ConfigKoval;
};

// The rural property register's browse window: the user picks a rancher and works on the
// rancher's properties (new, change, delete through the detail window; block and unblock).
// It owns the row rules of a property (values of a new row, the checks before a row is
// posted), which hold wherever the property row is edited.
class TF_PropriedadeRural : public TCF_PropriedadeRural
{
    Q_OBJECT
public:
    explicit TF_PropriedadeRural(QWidget *parent = nullptr);
    ~TF_PropriedadeRural() override;

    void FormShow(QObject *Sender) override;
    void B_LocalizaClick(QObject *Sender) override;
    void B_PrintClick(QObject *Sender) override;
    void B_SairClick(QObject *Sender) override;
    void MainTableAfterOpen(Query *DataSet) override;
    void MainTableAfterPost(Query *DataSet) override;
    void MainTableAfterDelete(Query *DataSet) override;

    virtual void Edit1Change(QObject *Sender);
    virtual void Edit1KeyDown(QObject *Sender, int Key);
    virtual void Edit1Exit(QObject *Sender);
    virtual void SpeedButton12Click(QObject *Sender);
    // New, change and delete, and the grid's double click: the control used decides.
    virtual void B_NovoClick(QObject *Sender);
    virtual void B_BloquearClick(QObject *Sender);
    // The listed properties' positions into a GeoJSON file the user names; the properties
    // without valid coordinates are named afterwards.
    virtual void B_GeolocalizacaoClick(QObject *Sender);
    virtual void DBGrid1TitleClick(int Column);
    virtual void DBGrid1DrawColumnCell(DbGrid *Sender, DbGridCell &Cell);
    virtual void MainTableAfterInsert(Query *DataSet);
    virtual void MainTableAfterScroll(Query *DataSet);
    virtual void MainTableBeforePost(Query *DataSet);
    virtual void Q_HistoricoBloqueioPropriedadeAfterInsert(Query *DataSet);
    virtual void Q_HistoricoBloqueioPropriedadeAfterPost(Query *DataSet);

    // True when the registration, without "/", "-", " ", "P" and ".", has at most 14 characters.
    static bool ValidaTotalDigitosIE(const QString &IE);
    // The company registration check; shows its own message when it fails.
    bool ValidaCNPJ(const QString &CNPJ);
    // True when the rancher already has a property with this producer registration.
    bool VerificaIEPecuarista(double Pecuarista, const QString &IE);

    QString MASK_CNPJ;
    QPointer<TF_PropriedadeRuralDetalhe> F_PropriedadeRuralDetalhe;
    QPointer<QWidget> F_RPropriedadeRural;

private:
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender);
    // The registration column's title, by the configuration and the current row.
    void setRegistrationTitle();
    // The rancher's new-property command follows the last check of the code box.
    void applyRancherCheck();
    // Where a row check sends the user: the detail window's first page and `control`.
    void focusOnGeneralPage(QWidget *control);
    [[noreturn]] void refuse(const QString &message, QWidget *control);

    // The code whose rancher checks last passed; empty when none did.
    QString m_validRancher;
    // The code box's text when it was last checked on leaving.
    QString m_checkedCode;
    bool m_exitLocated = false;
};

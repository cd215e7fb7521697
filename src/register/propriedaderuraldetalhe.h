#pragma once

#include "framework/detailgrid5.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <memory>

class BandedGridView;
class CepLookup;
class DataSource;
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbMemo;
class DbRadioGroup;
class DbText;
class GridView;
class QLabel;
class QTabWidget;
class PropertyMapView;
class Query;
class SpeedButton;
class TF_OrdemCompraDetalhePrioridadeMonitoramento;
class TF_PropriedadeRural;
class TF_PropriedadeRuralDetalheDocumentos;
class UpdateSql;
struct TDadosCEP;

// Layout of the rural property detail window: seven pages of controls bound to the browse
// window's property row, and the row sets of the property's distances, documents and monitoring
// requests.
class TCF_PropriedadeRuralDetalhe : public TF_DetailGrid5
{
    Q_OBJECT
public:
    // `browse` owns the window; its rows are what the controls show.
    explicit TCF_PropriedadeRuralDetalhe(TF_PropriedadeRural *browse);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet3;
    QWidget *tabDocumentos;
    QWidget *TabSheet9;
    QWidget *TabSheet4;
    QWidget *TabSheet2;
    QWidget *tabHistoricoMonitoramento;

    // Dados Gerais
    QLabel *Label1; // the rancher role's name
    DbText *DBText1;
    DbEdit *DBEdit2;
    DbEdit *DBEdit6;
    SpeedButton *SpeedButton8;
    SpeedButton *sbCadastroCep;
    DbEdit *DBEdit3;
    DbEdit *DBEdit10;
    DbEdit *DBEdit8;
    QLabel *lblNumeroAdepara;
    DbEdit *DBEdit5;
    DbEdit *edtCNPJProdutor;
    QLabel *Label2; // the producer registration's caption
    DbEdit *DBEdit1;
    DbEdit *dbeCAEPF;
    DbEdit *DBEdit7;
    DbMemo *DBMemo1;
    DbMemo *DBMemo2;
    DbEdit *DBEdit4;
    DbCheckBox *DBCheckBox1;
    DbText *DBText3;
    DbText *DBText4;

    // Dados Complementares
    DbEdit *edtNIRF;
    DbEdit *edtINCRA;
    DbEdit *edtAreaPropriedade;
    DbRadioGroup *rgTipoEstabelecimento;
    DbEdit *edtLatitude;
    DbEdit *edtLongitude;
    DbEdit *edtMunicipioProximo;
    DbEdit *edtAcessoPropriedade;
    DbComboBox *cmbClassificacaoProdutor;
    DbEdit *edtNumeroCAR;
    DbEdit *edtNumeroTitulo;
    DbEdit *edtFundepec;
    DbEdit *edtCCIR;
    DbEdit *edtNumeroMatricula;

    // Caracterização do Sistema Produtivo
    QTabWidget *PageControl2;
    QWidget *TabSheet5;
    QWidget *TabSheet6;
    QWidget *TabSheet7;
    QWidget *TabSheet8;
    QWidget *TabSheet10;
    QList<DbRadioGroup *> infraestrutura; // the sixteen items, in their order
    DbCheckBox *chkCria;
    DbCheckBox *chkRecria;
    DbCheckBox *chkEngorda;
    DbCheckBox *chkLeite;
    DbRadioGroup *rgCriacaoAlimentacao;
    DbMemo *memTiposAguada;
    DbMemo *memPastagem;
    DbRadioGroup *rgTiposRocada;
    DbRadioGroup *rgDestinoAnimalMorto;
    DbMemo *memDestinoMortoOutros;

    // Distância
    DbGrid *DBGrid2;
    SpeedButton *SpeedButton5;
    SpeedButton *SpeedButton7;
    Query *Q_Propriedade_Rural_Distancia;
    UpdateSql *UPD_Propriedade_Rural_Distancia;
    DataSource *DS_Propriedade_Rural_Distancia;

    // Documentos
    GridView *cxGridDocumentos;
    SpeedButton *btnInserirDocumento;
    SpeedButton *btnExcluirDocumento;
    SpeedButton *btnAlterarDocumentos;
    SpeedButton *btnAbrirArquivo; // opens the attached file; stays usable when viewing only
    Query *Q_Documentos;
    UpdateSql *UPD_Documentos;
    DataSource *DS_Documentos;

    // Histórico Bloqueio
    DbGrid *DBGrid3;

    // Histórico Monitoramento
    BandedGridView *cxGridMonitoramento;
    SpeedButton *btnIntegracaoNicePlanet;
    Query *Q_Monitoramento;
    UpdateSql *UPD_Monitoramento;
    DataSource *DS_Monitoramento;

    Query *Q_Parametro_Compra;
    Query *Q_Cidade;

protected:
    TF_PropriedadeRural *m_browse;
};

// The rural property detail window: creates or changes the browse window's current property
// in place, with its distances (written row by row), documents, and the read-only block and
// monitoring histories.
class TF_PropriedadeRuralDetalhe : public TCF_PropriedadeRuralDetalhe
{
    Q_OBJECT
public:
    explicit TF_PropriedadeRuralDetalhe(TF_PropriedadeRural *browse);
    ~TF_PropriedadeRuralDetalhe() override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, CloseAction &Action) override;
    void FormCloseQuery(QObject *Sender, bool &CanClose) override;
    void FormDestroy(QObject *Sender);
    void B_NovoClick(QObject *Sender) override;
    void B_GravaClick(QObject *Sender) override;
    void ExecutaOnExit() override;
    void B_SairClick(QObject *Sender) override;
    // Saves the property; when another user changed it since it was read, nothing is written,
    // the user is told so and may reload it as stored (else the typing stays).
    void Grava() override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;

    virtual void PageControl1Change(QObject *Sender);
    virtual void DBEdit6Exit(QObject *Sender);
    virtual void DBEdit6KeyDown(QObject *Sender, int Key);
    virtual void SpeedButton8Click(QObject *Sender);
    virtual void sbCadastroCepClick(QObject *Sender);
    virtual void DBEdit5KeyPress(QObject *Sender, QChar &Key);
    virtual void rgDestinoAnimalMortoClick(QObject *Sender);

    virtual void SpeedButton5Click(QObject *Sender);
    virtual void SpeedButton7Click(QObject *Sender);
    virtual void DBGrid2Enter(QObject *Sender);
    virtual void DBGrid2ColExit(QObject *Sender);
    virtual void DBGrid2KeyDown(QObject *Sender, int Key);
    virtual void DBGrid2TitleClick(int Column);
    virtual void Q_Propriedade_Rural_DistanciaAfterInsert(Query *DataSet);
    virtual void Q_Propriedade_Rural_DistanciaBeforePost(Query *DataSet);
    virtual void Q_Propriedade_Rural_DistanciaAfterPost(Query *DataSet);
    virtual void Q_Propriedade_Rural_DistanciaAfterDelete(Query *DataSet);
    virtual void Q_Propriedade_Rural_DistanciaAfterScroll(Query *DataSet);
    virtual void Q_Propriedade_Rural_DistanciaBeforeOpen(Query *DataSet);

    virtual void Q_MonitoramentoAfterInsert(Query *DataSet);
    virtual void Q_MonitoramentoAfterPost(Query *DataSet);

    virtual void btnInserirDocumentoClick(QObject *Sender);
    virtual void btnAlterarDocumentosClick(QObject *Sender);
    virtual void btnExcluirDocumentoClick(QObject *Sender);
    virtual void btnAbrirArquivoClick(QObject *Sender);
    virtual void Q_DocumentosAfterInsert(Query *DataSet);
    virtual void Q_DocumentosBeforePost(Query *DataSet);
    virtual void Q_DocumentosAfterPost(Query *DataSet);

    // The NicePlanet monitoring of the property (request or consultation).
    virtual void btnIntegracaoNicePlanetClick(QObject *Sender);

    // The NicePlanet button's hint from the newest monitoring request.
    void AtualizaHintMonitoramento();
    // 0 when the postal code is in KOVAL_FIN.CEP (the lookup's Dados filled), -1 when not.
    int ConsultaCepLocal(const QString &cep);
    // The ADEPARA number is asked only for properties in Pará.
    void ExibeNumeroAdepara();

    // What the checks doubt of the CAR, NIRF/CIB, INCRA code and coordinates typed in this
    // change (`changedOnly`) or of all of them, in the user's words, with the control of each.
    QList<QPair<QWidget *, QString>> doubtfulValues(bool changedOnly) const;
    // The property's point on the outline of the states, on the production-system page.
    PropertyMapView *propertyMap() const { return m_map; }

    // The postal-code lookup (TF_CEP) and its outcome.
    CepLookup *F_CEP() const { return m_cep.get(); }
    TDadosCEP &Dados();
    TF_PropriedadeRuralDetalheDocumentos *F_PropriedadeRuralDetalheDocumentos() const
    {
        return m_documents;
    }
    TF_PropriedadeRural *browse() const { return m_browse; }
    // The priority dialog of a new monitoring request.
    TF_OrdemCompraDetalhePrioridadeMonitoramento *F_OrdemCompraDetalhePrioridadeMonitoramento() const
    {
        return m_priority;
    }

private:
    bool webServiceCep() const;
    bool cepEntered() const;
    void postalCodeCheck();
    void applyLookup(bool withCep);
    void postPendingDistance();
    // What saving needs first: the focused field left, the distance row written, at least one
    // distance and the doubtful values confirmed; false (with the warning shown) otherwise.
    bool readyToSave();
    void reopenDistances();
    // Posts the property row to the pending changes (its checks run) and keeps it in edit.
    void postPropertyRow();
    void openDocumentEditor(bool isNew);
    // The property and its distances as stored now; the typing is dropped.
    void reloadProperty();
    // The identifier and coordinate checks on leaving their fields, and the map (built once).
    void installChecks();
    void checkFieldLeft(QWidget *control);
    // Before a save: asks whether to save values the checks doubt; false keeps the form open
    // on the first of them.
    bool confirmDoubtfulValues();
    void updateMap();

    std::unique_ptr<CepLookup> m_cep;
    TF_PropriedadeRuralDetalheDocumentos *m_documents = nullptr;
    TF_OrdemCompraDetalhePrioridadeMonitoramento *m_priority = nullptr;
    bool m_distanceEditable = false;
    // While a save finishes the focused field, its doubt waits for the save's question.
    bool m_holdFieldWarnings = false;
    // Grava and Novo left the focused field already: the base's save does not leave it again.
    bool m_fieldLeft = false;
    // The doubt last shown for a field (or the coordinates): the same one is not repeated.
    QHash<QString, QString> m_warned;
    PropertyMapView *m_map = nullptr;
};

#include "postalcode/tf_cepcadastro.h"

#include "framework/speedbutton.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"
#include "platform/ui/dbgrid.h"
#include "framework/moduleservices.h"
#include "postalcode/cepreport.h"
#include "postalcode/tf_cepcadastrodetalhe.h"
#include "session/datamodule.h"

#include <QHeaderView>
#include <QVBoxLayout>

TCF_CepCadastro::TCF_CepCadastro(QWidget *parent) : TF_EntryGrid2(parent)
{
    setObjectName(QStringLiteral("F_CepCadastro"));
    setWindowTitle(QStringLiteral("Cep"));
    resize(620, 440);

    Upd_Cep = new UpdateSql(this);
    Upd_Cep->setObjectName(QStringLiteral("Upd_Cep"));
    Upd_Cep->setInsertSql({QStringLiteral("insert into KOVAL_FIN.CEP"),
                           QStringLiteral("  (CEP, LOGRADOURO, CODIGO_CIDADE)"),
                           QStringLiteral("values"),
                           QStringLiteral("  (:CEP, :LOGRADOURO, :CODIGO_CIDADE)")});
    Upd_Cep->setModifySql({QStringLiteral("update KOVAL_FIN.CEP"), QStringLiteral("set"),
                           QStringLiteral("  CEP = :CEP,"),
                           QStringLiteral("  LOGRADOURO = :LOGRADOURO,"),
                           QStringLiteral("  CODIGO_CIDADE = :CODIGO_CIDADE"),
                           QStringLiteral("where"), QStringLiteral("  CEP = :OLD_CEP")});
    Upd_Cep->setDeleteSql({QStringLiteral("delete from KOVAL_FIN.CEP"), QStringLiteral("where"),
                           QStringLiteral("  CEP = :OLD_CEP")});

    Q_Cep = new ::Query(this, DataModule_Library ? DataModule_Library->Database1 : nullptr);
    Q_Cep->setObjectName(QStringLiteral("Q_Cep"));
    Q_Cep->setSql(QStringList{
        QStringLiteral("SELECT * FROM("), QStringLiteral(" SELECT CEP.CEP,"),
        QStringLiteral("        CEP.LOGRADOURO,"), QStringLiteral("        CEP.CODIGO_CIDADE,"),
        QStringLiteral("        C.DESCRICAO CIDADE"), QStringLiteral("   FROM KOVAL_FIN.CEP,"),
        QStringLiteral("        KOVAL_FIN.CIDADE C"),
        QStringLiteral("  WHERE CEP.CODIGO_CIDADE = C.ID_CIDADE (+)"), QStringLiteral(")")});
    Q_Cep->setCachedUpdates(true);
    Q_Cep->setUpdateObject(Upd_Cep);
    DS_Cep = new DataSource(this, Q_Cep);
    DS_Cep->setObjectName(QStringLiteral("DS_Cep"));

    DBGrid1 = new DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS_Cep);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setColumns({
        {QStringLiteral("CEP"), QStringLiteral("Cep"), 90},
        {QStringLiteral("LOGRADOURO"), QStringLiteral("Logradouro"), 300},
        {QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 180},
    });
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    clientLayout()->addWidget(DBGrid1, 1);

    B_Print->setEnabled(true);
}

TF_CepCadastro::TF_CepCadastro(QWidget *parent) : TCF_CepCadastro(parent)
{
    B_Novo->OnClick = [this] { B_NovoClick(B_Novo); };
    B_Altera->OnClick = [this] { B_AlteraClick(B_Altera); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(B_Exclui); };
    B_Print->OnClick = [this] { B_PrintClick(B_Print); };
    DBGrid1->OnDblClick = [this](DbGrid *) { B_Altera->runClick(); };
    DBGrid1->OnTitleClick = [this](DbGrid *grid, int column) { OnCliqueTitulo(grid, column); };
    Q_Cep->AfterOpen = [this](::Query *q) { Q_CepAfterOpen(q); };
    TF_CepCadastro::FormCreate(this);
}

TF_CepCadastro::~TF_CepCadastro()
{
    TF_CepCadastro::FormDestroy(this);
}

void TF_CepCadastro::FormCreate(QObject *Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Cep;
    F_CepCadastroDetalhe = new TF_CepCadastroDetalhe(DS_Cep, this);
}

void TF_CepCadastro::FormDestroy(QObject *)
{
    // The base closes MainTable when it goes; the edit form goes first, it works on it.
    delete F_CepCadastroDetalhe;
    F_CepCadastroDetalhe = nullptr;
}

void TF_CepCadastro::FormShow(QObject *Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    Q_Cep->close();
    Q_Cep->open();
}

void TF_CepCadastro::Q_CepAfterOpen(::Query *)
{
    Q_Cep->fieldByName(QStringLiteral("CEP"))->setEditMask(QStringLiteral("00000\\-000;1;_"));
}

void TF_CepCadastro::B_NovoClick(QObject *)
{
    F_CepCadastroDetalhe->NovoRegistro(Q_Cep);
}

void TF_CepCadastro::B_AlteraClick(QObject *Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    F_CepCadastroDetalhe->AlteraRegistro(Q_Cep);
}

void TF_CepCadastro::B_ExcluiClick(QObject *Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    F_CepCadastroDetalhe->ExcluiRegistro(Q_Cep);
}

void TF_CepCadastro::B_PrintClick(QObject *Sender)
{
    TF_EntryGrid2::B_PrintClick(Sender);
    services().postalCodeReport.make(this)->Preview(Q_Cep);
}

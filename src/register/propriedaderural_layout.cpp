/*
 * Builds the browse window of rural properties: toolbar and menu entries, the producer filter row,
 * the read-only grid and the queries behind them. The constructor adds to what the TF_EntryGrid5
 * base has already created, such as ToolBar1, PopupMenu1, MainTable and DS_MainTable. It assigns
 * SQL and ties queries to data sources and controls, but opens no query itself. The SQL for
 * properties and block history comes from propertytables, while the small lookups are written in
 * place. Apart from the grid's context menu, no handler is connected here.
 */
#include "register/propriedaderural.h"

#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderuraltables.h"
#include "register/registerdata.h"
#include "session/datamodule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QColor kNavy(0, 0, 128);

// Font and palette are copied from the widget and put back, so only weight and colour change and
// the rest of its look stays.
void boldNavy(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    QPalette p = w->palette();
    // Labels draw their text with WindowText and buttons with ButtonText; setting both lets one
    // helper serve DBText1 and B_Bloquear.
    p.setColor(QPalette::WindowText, kNavy);
    p.setColor(QPalette::ButtonText, kNavy);
    w->setPalette(p);
}

} // namespace

// The order follows the dependencies: panels before the controls placed in them, queries before
// the data sources that wrap them, and DS_Entidade before DBText1 is bound to it.
TCF_PropriedadeRural::TCF_PropriedadeRural(QWidget *parent) : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_PropriedadeRural"));
    setWindowTitle(QStringLiteral("Propriedades Rurais"));
    resize(937, 573);

    B_Bloquear = ToolBar1->addButton(QStringLiteral("B_Bloquear"), QStringLiteral("&Bloquear"),
                                     QStringLiteral("Bloquear ou Desbloquear a Propriedade"),
                                     style()->standardIcon(QStyle::SP_BrowserStop));
    B_Bloquear->setMinimumWidth(91);
    boldNavy(B_Bloquear);
    B_Geolocalizacao = ToolBar1->addButton(
        QStringLiteral("B_Geolocalizacao"), QStringLiteral("&Geolocalização"),
        QStringLiteral("Exportar a localização das propriedades listadas (arquivo GeoJSON)"),
        style()->standardIcon(QStyle::SP_DriveNetIcon));
    Geolocalizacao1 = addMenuItem(PopupMenu1, "Geolocalizacao1",
                                  QStringLiteral("Exportar &Geolocalização..."),
                                  {QKeySequence(Qt::CTRL | Qt::Key_G)});
    // insertAction places the entry directly before N2, wherever addMenuItem had put it.
    PopupMenu1->insertAction(N2, Geolocalizacao1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(42);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    Label1 = new QLabel(QStringLiteral("Pecuarista"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setMinimumWidth(70);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(90);
    Edit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setBuddy(Edit1);
    // The accessible name is taken from the label, so a screen reader announces the same word that
    // is shown beside the field.
    Edit1->setAccessibleName(Label1->text());
    SpeedButton12 = new SpeedButton(Panel1);
    SpeedButton12->setObjectName(QStringLiteral("SpeedButton12"));
    SpeedButton12->setHint(QStringLiteral("Pesquisa Código dos Pecuaristas"));
    SpeedButton12->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SpeedButton12->setToolButtonStyle(Qt::ToolButtonIconOnly);
    DBText1 = new DbText(Panel1);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    boldNavy(DBText1);
    DBText1->setMinimumWidth(400);
    row->addWidget(Label1);
    row->addWidget(Edit1);
    row->addWidget(SpeedButton12);
    row->addSpacing(6);
    // Only DBText1 has a stretch factor, so it takes the width left over in the row while the code
    // field keeps its 90 pixels.
    row->addWidget(DBText1, 1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *gridBox = new QVBoxLayout(Panel2);
    gridBox->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new DbGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid only displays; nothing is typed into MainTable through it.
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(DS_MainTable);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid itself would shift the menu by the header and frame.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Each entry gives field name, title, width and alignment. The first text must match a column
    // name returned by propertyList() exactly, accents included: the field is "Distancia KM"
    // although its title reads "Distância KM".
    DBGrid1->setColumns({
        {QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("Código"), 69, right},
        {QStringLiteral("Inscrição Produtor"), QStringLiteral("Inscrição Produtor"), 159, left},
        {QStringLiteral("Nome"), QStringLiteral("Nome"), 269, left},
        {QStringLiteral("Cidade"), QStringLiteral("Cidade"), 199, left},
        {QStringLiteral("Bairro"), QStringLiteral("Bairro"), 189, left},
        {QStringLiteral("UF"), QStringLiteral("UF"), 29, Qt::AlignCenter},
        {QStringLiteral("Distancia KM"), QStringLiteral("Distância KM"), 77, right},
    });
    DBGrid1->setAccessibleName(windowTitle());
    gridBox->addWidget(DBGrid1);

    clientLayout()->addWidget(Panel1);
    // Panel1 has a fixed height of 42, so the stretch factor gives the remaining height to the
    // grid.
    clientLayout()->addWidget(Panel2, 1);
    setTabOrder(Edit1, DBGrid1);

    using namespace propertytables;
    MainTable->setSql(propertyList());
    // MainTable reads through the list query, but its rows are inserted, changed, deleted and
    // locked through these separate statements. A column added to the list that must also be saved
    // needs its place in them too.
    UPD_MainTable->setInsertSql(propertyInsert());
    UPD_MainTable->setModifySql(propertyModify());
    UPD_MainTable->setDeleteSql(propertyDelete());
    UPD_MainTable->setLockSql(propertyLock());

    // The lookup goes by CODIGO_ENTIDADE, the code a user knows, and not by ID_ENTIDADE. DBText1
    // shows the NOME of the row found.
    Q_Entidade = registerdata::newQuery(this, "Q_Entidade",
                                        {QStringLiteral("SELECT /*PRG# 3397*/ ID_ENTIDADE,"),
                                         QStringLiteral("CODIGO_ENTIDADE,"), QStringLiteral("NOME"),
                                         QStringLiteral("FROM KOVAL_VEN.ENTIDADE"),
                                         QStringLiteral("WHERE CODIGO_ENTIDADE = :ENTIDADE")});
    DS_Entidade = new DataSource(this, Q_Entidade);
    DS_Entidade->setObjectName(QStringLiteral("DS_Entidade"));
    DBText1->setDataSource(DS_Entidade);
    DBText1->setDataField(QStringLiteral("NOME"));

    Q_Tipo_Entidade = registerdata::newQuery(
        this, "Q_Tipo_Entidade",
        {QStringLiteral("SELECT /*PRG# 3397*/ ID_TIPO_ENTIDADE,"), QStringLiteral("DESCRICAO"),
         QStringLiteral("FROM KOVAL_VEN.TIPO_ENTIDADE"),
         QStringLiteral("WHERE CODIGO_TIPO_ENTIDADE = :CODIGO_TIPO_ENTIDADE")});

    UPD_BloqueioPropriedade = new UpdateSql(this);
    UPD_BloqueioPropriedade->setObjectName(QStringLiteral("UPD_BloqueioPropriedade"));
    UPD_BloqueioPropriedade->setInsertSql(blockHistoryInsert());
    UPD_BloqueioPropriedade->setModifySql(blockHistoryModify());
    UPD_BloqueioPropriedade->setDeleteSql(blockHistoryDelete());
    Q_HistoricoBloqueioPropriedade =
        registerdata::newQuery(this, "Q_HistoricoBloqueioPropriedade", blockHistory());
    // The history is changed through cached updates, and UPD_BloqueioPropriedade supplies the
    // statements that write them.
    Q_HistoricoBloqueioPropriedade->setCachedUpdates(true);
    Q_HistoricoBloqueioPropriedade->setUpdateObject(UPD_BloqueioPropriedade);
    DS_HistoricoBloqueioPropriedade = new DataSource(this, Q_HistoricoBloqueioPropriedade);
    DS_HistoricoBloqueioPropriedade->setObjectName(QStringLiteral("DS_HistoricoBloqueioPropriedade"));

    // USER is evaluated by the database as the name of the connected user, so this query takes no
    // parameter and its answer depends on the login.
    Q_Permissao = registerdata::newQuery(
        this, "Q_Permissao",
        {QStringLiteral("SELECT /*PRG# 3397*/ PERMITE_BLOQUEAR_PROPRIEDADE"),
         QStringLiteral("FROM koval_rh.funcionario"), QStringLiteral("WHERE username = USER")});
    Q_VerificaBloqueio = registerdata::newQuery(this, "Q_VerificaBloqueio", currentBlock());
    // There is no WHERE clause, so readers take the current row. The detail window reads its
    // producer registration caption and its choice of CEP lookup from here.
    Q_ConfigKoval = registerdata::newQuery(
        this, "Q_ConfigKoval",
        {QStringLiteral("SELECT /*PRG# 3397*/"), QStringLiteral("CODIGO_PAIS_EMPRESA,"),
         QStringLiteral("UTILIZA_WEBSERVICE_CEP,"), QStringLiteral("NOMENCLATURA_INSC_PRODUTOR"),
         QStringLiteral("FROM KOVAL.CONFIG_KOVAL C")});
}

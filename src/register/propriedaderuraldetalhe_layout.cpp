/*
 * Builds the detail window in one constructor: the tab pages, their bound controls, and the
 * queries, update statements and data sources behind the grids. The property's fields bind
 * straight to the browse window's current row, and the block history to its history source, while
 * distances, documents and monitoring requests get row sets owned by this window. Small local
 * helpers create the repeated kinds of object, and each section then places them and sets the tab
 * order where needed. No query is opened and no click handler is connected here, so the
 * constructor only prepares what the derived window drives.
 */
#include "register/propriedaderuraldetalhe.h"

#include "framework/speedbutton.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraltables.h"
#include "register/registerdata.h"
#include "register/registerwidgets.h"
#include "session/datamodule.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>

using namespace registerwidgets;

namespace {

// Gathers the three statements of one row set under a named object owned by the window. The caller
// still has to attach it with setUpdateObject, since nothing here ties it to a query.
UpdateSql *updates(QObject *owner, const char *name, const QStringList &insert,
                   const QStringList &modify, const QStringList &remove)
{
    auto *u = new UpdateSql(owner);
    u->setObjectName(QString::fromLatin1(name));
    u->setInsertSql(insert);
    u->setModifySql(modify);
    u->setDeleteSql(remove);
    return u;
}

// Captions and values pair up by position: the button at index i stands for the stored value at
// index i, so both lists must have the same length and order. With "Criação", "Confinamento" and
// "C", "O", picking the second button stands for "O" in the field.
DbRadioGroup *choice(QWidget *parent, const char *name, DataSource *source, const char *field,
                     const QString &title, const QStringList &captions, const QStringList &values,
                     bool across)
{
    auto *g = new DbRadioGroup(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setTitle(title);
    g->setAccessibleName(title);
    // The cast is unchecked. It holds only while DbRadioGroup keeps a box layout of its own; with
    // another kind of layout this call would be undefined behaviour.
    if (across)
        static_cast<QBoxLayout *>(g->layout())->setDirection(QBoxLayout::LeftToRight);
    // The buttons are made before the group is bound, so they exist by the time a stored value has
    // to be shown.
    g->setItems(captions, values);
    g->setDataSource(source);
    g->setDataField(QString::fromLatin1(field));
    return g;
}

// The page is created without a parent because addTab hands it to the tab widget, which then owns
// it. Tabs appear in the order of the calls. The page comes back without a layout; each section
// below installs its own.
QWidget *page(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    tabs->addTab(w, caption);
    return w;
}

// The shared minimum width keeps the buttons of a side column equally wide whatever their
// captions. The button comes back without a click handler.
SpeedButton *sideButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint, const QIcon &icon)
{
    auto *b = new SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(caption);
    b->setHint(hint);
    b->setIcon(icon);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(110);
    return b;
}

} // namespace

TCF_PropriedadeRuralDetalhe::TCF_PropriedadeRuralDetalhe(TF_PropriedadeRural *browse)
    : TF_DetailGrid5(browse), m_browse(browse)
{
    setObjectName(QStringLiteral("F_PropriedadeRuralDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes das Propriedades Rurais"));
    resize(1090, 560);
    // The browse window's own source, not a copy: what is typed in the property's controls goes
    // into the row the browse window stands on.
    DataSource *row = browse->DS_MainTable;
    QStyle *st = style();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(PageControl1);
    // The stretch of 1 gives the pages the height left over by what else the main layout holds.
    mainLayout()->addLayout(body, 1);

    // The letters after the ampersands are E, C, U, I, A, H and O here and R, T, M, P and D on the
    // inner pages. They must stay distinct, because Qt treats a letter used twice in one window as
    // ambiguous and a single press no longer picks the page. A new page needs a free letter.
    TabSheet1 = page(PageControl1, "TabSheet1", QStringLiteral("Dados G&erais"));
    TabSheet3 = page(PageControl1, "TabSheet3", QStringLiteral("Dados &Complementares"));
    // Every page has its access key.
    tabDocumentos = page(PageControl1, "tabDocumentos", QStringLiteral("Doc&umentos"));
    TabSheet9 = page(PageControl1, "TabSheet9", QStringLiteral("D&istância"));
    TabSheet4 = page(PageControl1, "TabSheet4", QStringLiteral("C&aracterização do Sistema Produtivo"));
    TabSheet2 = page(PageControl1, "TabSheet2", QStringLiteral("&Histórico Bloqueio"));
    tabHistoricoMonitoramento =
        page(PageControl1, "tabHistoricoMonitoramento", QStringLiteral("Histórico M&onitoramento"));

    // Dados Gerais
    {
        // The grid has six columns, used as three pairs of label and field: labels in 0, 2 and 4,
        // fields in 1, 3 and 5. A field that spans 5 therefore fills columns 1 to 5, and one that
        // spans 3 stops before the third pair.
        auto *g = formGrid(TabSheet1);
        // The label is kept as a member because its text is the role's name, which can differ from
        // this default.
        Label1 = new QLabel(QStringLiteral("Pecuarista"), TabSheet1);
        Label1->setObjectName(QStringLiteral("Label1"));
        Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBText1 = dataText(TabSheet1, "DBText1", row, "PECUARISTA", true);
        g->addWidget(Label1, 0, 0);
        g->addWidget(DBText1, 0, 1, 1, 5);
        Label1->setBuddy(DBText1);

        DBEdit2 = edit(TabSheet1, "DBEdit2", row, "Nome", true);
        addRow(g, 1, 0, QStringLiteral("Propriedade Rural"), DBEdit2, 5);

        DBEdit6 = edit(TabSheet1, "DBEdit6", row, "CEP", true);
        DBEdit6->setFixedWidth(90);
        // This button and the next show only an icon, so the hint is the only text that tells the
        // user what they do.
        SpeedButton8 = new SpeedButton(TabSheet1);
        SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
        SpeedButton8->setHint(QStringLiteral("Consulta código do CEP"));
        SpeedButton8->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
        SpeedButton8->setToolButtonStyle(Qt::ToolButtonIconOnly);
        sbCadastroCep = new SpeedButton(TabSheet1);
        sbCadastroCep->setObjectName(QStringLiteral("sbCadastroCep"));
        sbCadastroCep->setHint(QStringLiteral("Cadastrar Cep"));
        sbCadastroCep->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
        sbCadastroCep->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // The field and its two buttons share one grid cell through a nested row, and the stretch
        // at the end keeps the buttons against the field when the column widens. Since the cell
        // holds a layout, the caption is added apart with addLabel instead of addRow.
        auto *cep = new QHBoxLayout;
        cep->setSpacing(2);
        cep->addWidget(DBEdit6);
        cep->addWidget(SpeedButton8);
        cep->addWidget(sbCadastroCep);
        cep->addStretch(1);
        addLabel(g, 2, 0, QStringLiteral("Cep"), DBEdit6);
        g->addLayout(cep, 2, 1);
        // City and state are text displays bound to the row, not edit fields, so the user cannot
        // type them here.
        DBText3 = dataText(TabSheet1, "DBText3", row, "Cidade", false);
        DBText4 = dataText(TabSheet1, "DBText4", row, "UF", false);
        DBText4->setFixedWidth(40);
        addRow(g, 2, 2, QStringLiteral("Cidade"), DBText3);
        addRow(g, 2, 4, QStringLiteral("UF"), DBText4);

        DBEdit3 = edit(TabSheet1, "DBEdit3", row, "Endereço", true);
        addRow(g, 3, 0, QStringLiteral("Endereço"), DBEdit3, 3);
        DBEdit10 = edit(TabSheet1, "DBEdit10", row, "Número", false);
        addRow(g, 3, 4, QStringLiteral("Nro."), DBEdit10);

        DBEdit8 = edit(TabSheet1, "DBEdit8", row, "Bairro", true);
        addRow(g, 4, 0, QStringLiteral("Bairro"), DBEdit8, 3);
        DBEdit5 = edit(TabSheet1, "DBEdit5", row, "NUMERO_ADEPARA", true);
        // The pattern accepts digits and, because of the star, an empty field: "123" can be typed,
        // while the "a" of "12a" is refused. A Qt validator restrains typing only; a value set by
        // code or read from the row is not filtered by it. The edit owns the validator.
        DBEdit5->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), DBEdit5));
        // The caption is kept as well as the field, because the number is not asked for every
        // property and the two have to appear and disappear together.
        lblNumeroAdepara = addRow(g, 4, 4, QStringLiteral("Número ADEPARA"), DBEdit5);
        lblNumeroAdepara->setObjectName(QStringLiteral("lblNumeroAdepara"));

        edtCNPJProdutor = edit(TabSheet1, "edtCNPJProdutor", row, "CNPJ_PROPRIEDADE", true);
        addRow(g, 5, 0, QStringLiteral("CNPJ Propriedade"), edtCNPJProdutor);
        DBEdit1 = edit(TabSheet1, "DBEdit1", row, "Inscrição Produtor", true);
        Label2 = addRow(g, 5, 2, QStringLiteral("Inscrição Produtor"), DBEdit1);
        Label2->setObjectName(QStringLiteral("Label2"));
        dbeCAEPF = edit(TabSheet1, "dbeCAEPF", row, "CAEPF", false);
        addRow(g, 5, 4, QStringLiteral("CAEPF"), dbeCAEPF);

        DBEdit7 = edit(TabSheet1, "DBEdit7", row, "Telefone", true);
        addRow(g, 6, 0, QStringLiteral("Telefone"), DBEdit7);

        DBMemo1 = memo(TabSheet1, "DBMemo1", row, "Roteiro", 0);
        // Both memos have a fixed height, so a taller window does not stretch them; the spare
        // height goes to the empty row at the end of the grid.
        DBMemo1->setFixedHeight(78);
        addRow(g, 7, 0, QStringLiteral("Roteiro"), DBMemo1, 5);
        DBMemo2 = memo(TabSheet1, "DBMemo2", row, "Observação", 0);
        DBMemo2->setFixedHeight(78);
        addRow(g, 8, 0, QStringLiteral("Observação"), DBMemo2, 5);

        DBEdit4 = edit(TabSheet1, "DBEdit4", row, "ALIQUOTA_FUNRURAL", false);
        DBEdit4->setFixedWidth(90);
        DBEdit4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The percent sign is a plain label beside the field and not part of the value, so the
        // bound column holds the number alone.
        auto *rate = new QHBoxLayout;
        rate->addWidget(DBEdit4);
        rate->addWidget(new QLabel(QStringLiteral("%"), TabSheet1));
        rate->addStretch(1);
        addLabel(g, 9, 0, QStringLiteral("Alíquota DESCONTO"), DBEdit4);
        g->addLayout(rate, 9, 1);
        DBCheckBox1 = checkBox(TabSheet1, "DBCheckBox1", row, "HABILITADO_UE",
                               QStringLiteral("Habilitada para União Européia"));
        g->addWidget(DBCheckBox1, 9, 2, 1, 4);
        // Row 10 holds nothing. It takes the spare height, so rows 0 to 9 stay together at the
        // top; a row added below the rate must move this stretch further down.
        g->setRowStretch(10, 1);

        // The order is written out by hand, so a new field has to be entered here too. The
        // postal-code buttons and the text displays are left out of the chain.
        tabOrder({DBEdit2, DBEdit6, DBEdit3, DBEdit10, DBEdit8, DBEdit5, edtCNPJProdutor,
                     DBEdit1, dbeCAEPF, DBEdit7, DBMemo1, DBMemo2, DBEdit4, DBCheckBox1});
    }

    // Dados Complementares
    {
        auto *g = formGrid(TabSheet3);
        edtNIRF = edit(TabSheet3, "edtNIRF", row, "NIRF", true);
        addRow(g, 0, 0, QStringLiteral("NIRF"), edtNIRF);
        edtINCRA = edit(TabSheet3, "edtINCRA", row, "INCRA", true);
        addRow(g, 0, 2, QStringLiteral("INCRA"), edtINCRA);
        edtAreaPropriedade = edit(TabSheet3, "edtAreaPropriedade", row, "AREA_PROPRIEDADE", false);
        edtAreaPropriedade->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        addRow(g, 1, 0, QStringLiteral("Área Propriedade (Hectare)"), edtAreaPropriedade);
        // "Confinamento" is stored as "O", since "C" already stands for "Criação". The letters are
        // what the rows hold, so a caption may be reworded but a letter may not be changed without
        // converting the stored rows.
        rgTipoEstabelecimento =
            choice(TabSheet3, "rgTipoEstabelecimento", row, "TIPO_ESTABELECIMENTO",
                   QStringLiteral("Tipo Estabelecimento"),
                   {QStringLiteral("Criação"), QStringLiteral("Confinamento")},
                   {QStringLiteral("C"), QStringLiteral("O")}, true);
        g->addWidget(rgTipoEstabelecimento, 1, 2, 1, 2);
        // No validator is set on the coordinates: the tooltips given later by installChecks invite
        // decimal degrees as well as degrees, minutes and seconds, so marks and letters must stay
        // typable. The value is judged when the field is left and again before a save.
        edtLatitude = edit(TabSheet3, "edtLatitude", row, "LATITUDE", false);
        addRow(g, 2, 0, QStringLiteral("Latitude"), edtLatitude);
        edtLongitude = edit(TabSheet3, "edtLongitude", row, "LONGITUDE", false);
        addRow(g, 2, 2, QStringLiteral("Longitude"), edtLongitude);
        edtMunicipioProximo = edit(TabSheet3, "edtMunicipioProximo", row, "MUNICIPIO_PROXIMO", true);
        addRow(g, 3, 0, QStringLiteral("Município mais Próximo"), edtMunicipioProximo, 3);
        edtAcessoPropriedade = edit(TabSheet3, "edtAcessoPropriedade", row, "ACESSO_PROPRIEDADE", false);
        // Typing stops at 250 characters.
        edtAcessoPropriedade->setMaxLength(250);
        addRow(g, 4, 0, QStringLiteral("Acesso a Propriedade"), edtAcessoPropriedade, 3);
        // Unlike the radio groups, the combo gets captions only, with no list of stored codes
        // beside them. Treat the wording of an entry as data when changing it.
        cmbClassificacaoProdutor = new DbComboBox(TabSheet3);
        cmbClassificacaoProdutor->setObjectName(QStringLiteral("cmbClassificacaoProdutor"));
        cmbClassificacaoProdutor->setItems(
            {QStringLiteral("Proprietário"), QStringLiteral("Condomínio"), QStringLiteral("Arrendatário"),
             QStringLiteral("Comodatário"), QStringLiteral("Posseiro"), QStringLiteral("Filiação"),
             QStringLiteral("Cônjude"), QStringLiteral("Sócio"), QStringLiteral("Outros")});
        cmbClassificacaoProdutor->setDataSource(row);
        cmbClassificacaoProdutor->setDataField(QStringLiteral("CLASSIFICACAO_PRODUTOR"));
        addRow(g, 5, 0, QStringLiteral("Classificação Produtor"), cmbClassificacaoProdutor);
        edtNumeroCAR = edit(TabSheet3, "edtNumeroCAR", row, "NUMERO_CAR", false);
        addRow(g, 5, 2, QStringLiteral("Cadastro Ambiental Rura(CAR)"), edtNumeroCAR);
        edtNumeroTitulo = edit(TabSheet3, "edtNumeroTitulo", row, "NUMERO_TITULO", false);
        addRow(g, 6, 0, QStringLiteral("No. Título Propriedade"), edtNumeroTitulo);
        edtFundepec = edit(TabSheet3, "edtFundepec", row, "NUMERO_INSCRICAO_FUNDEPEC", false);
        addRow(g, 6, 2, QStringLiteral("Cred. Fundepec"), edtFundepec);
        edtCCIR = edit(TabSheet3, "edtCCIR", row, "CCIR", false);
        addRow(g, 7, 0, QStringLiteral("CCIR"), edtCCIR);
        edtNumeroMatricula = edit(TabSheet3, "edtNumeroMatricula", row, "NUMERO_MATRICULA", false);
        addRow(g, 7, 2, QStringLiteral("Nr. Matrícula"), edtNumeroMatricula);
        g->setRowStretch(8, 1);
        QList<QWidget *> order{edtNIRF, edtINCRA, edtAreaPropriedade};
        // The keyboard focus goes to the buttons of a radio group, not to its frame, so the chain
        // names each button. The bound 2 is the number of choices given above and must grow with
        // them, or a new button falls out of the order.
        for (int i = 0; i < 2; ++i)
            order << rgTipoEstabelecimento->button(i);
        order << edtLatitude << edtLongitude << edtMunicipioProximo << edtAcessoPropriedade
              << cmbClassificacaoProdutor << edtNumeroCAR << edtNumeroTitulo << edtFundepec
              << edtCCIR << edtNumeroMatricula;
        tabOrder(order);
    }

    // Caracterização do Sistema Produtivo
    {
        // installChecks later looks for a box layout on this page to set the map beside the inner
        // tabs. With a grid or form layout here the map would be created but not placed in the
        // layout.
        auto *box = new QVBoxLayout(TabSheet4);
        box->setContentsMargins(8, 8, 8, 8);
        PageControl2 = new QTabWidget(TabSheet4);
        PageControl2->setObjectName(QStringLiteral("PageControl2"));
        box->addWidget(PageControl2);
        TabSheet5 = page(PageControl2, "TabSheet5",
                         QStringLiteral("Inf&ra-estrutura e Logística da Produção"));
        TabSheet6 = page(PageControl2, "TabSheet6", QStringLiteral("&Tipos da Exploração Pecuária"));
        TabSheet7 = page(PageControl2, "TabSheet7",
                         QStringLiteral("Siste&mas de Criação e Alimentação"));
        TabSheet8 = page(PageControl2, "TabSheet8", QStringLiteral("&Pastagem/ Aguada/ Roçada"));
        TabSheet10 = page(PageControl2, "TabSheet10", QStringLiteral("&Destino dos animais mortos"));

        // One entry per infrastructure item. The order of the entries decides the place in the
        // grid, the tab order and the index in `infraestrutura`, so moving an entry shifts all
        // three. Field names are plain ASCII, while captions hold accented letters and have to be
        // read as UTF-8.
        const struct
        {
            const char *field;
            const char *caption;
        } items[] = {{"CURRAL_APARTACAO", "Curral de Apartação"},
                     {"EMBARCADOURO", "Embarcadouro"},
                     {"CONCHOS", "Conchos para Suplementação"},
                     {"INSUMOS", "Depósito para Insumos"},
                     {"SILOS", "Silos"},
                     {"MAQUINAS_EQUIPAMENTO", "Máquinas e Equipamentos"},
                     {"DEJETOS", "Depósito de Dejetos"},
                     {"SUINOCULTURA", "Suinocultura"},
                     {"BRETE_CONTENTACAO", "Brete de Contentação"},
                     {"INSTALACAO_CONFINAMENTO", "Instalação para Confinamento"},
                     {"BALANCA", "Balança"},
                     {"FARMACIA_VETERINARIA", "Farmácia Veterinária"},
                     {"FABRICA_RACAO", "Fábrica de Ração"},
                     {"ESCRITORIO", "Escritório"},
                     {"COLETORES_LIXO", "Coletores de Lixo"},
                     {"AVICULTURA", "Avicultura"}};
        auto *grid = new QGridLayout(TabSheet5);
        grid->setContentsMargins(10, 10, 10, 10);
        grid->setSpacing(8);
        QList<QWidget *> order;
        int i = 0;
        for (const auto &item : items) {
            // The object name is derived from the column: "SILOS" gives "rgSILOS".
            const QString name = QStringLiteral("rg") + QString::fromLatin1(item.field);
            // The byte array made by toLatin1 lives until the end of this statement, and choice
            // copies the name into a QString, so the pointer is valid for as long as it is used.
            // Splitting the call so that the pointer outlives the statement would leave it
            // dangling. The stored values are "1" for yes and "0" for no.
            DbRadioGroup *g = choice(TabSheet5, name.toLatin1().constData(), row, item.field,
                                     QString::fromUtf8(item.caption),
                                     {QStringLiteral("Sim "), QStringLiteral("Não")},
                                     {QStringLiteral("1"), QStringLiteral("0")}, true);
            infraestrutura << g;
            // Four items to a row, filled from the left: index 5 goes to row 1, column 1, and the
            // last, index 15, to row 3, column 3.
            grid->addWidget(g, i / 4, i % 4);
            // Both buttons of an item are chained before the next item, so the Tab key follows the
            // grid row by row.
            order << g->button(0) << g->button(1);
            ++i;
        }
        // The sixteen items fill rows 0 to 3, so row 4 is the empty one that takes the spare
        // height. A seventeenth item would land in it, and the stretch would have to move to row
        // 5.
        grid->setRowStretch(4, 1);
        tabOrder(order);

        auto *kinds = new QVBoxLayout(TabSheet6);
        kinds->setContentsMargins(14, 14, 14, 14);
        // Each kind of cattle farming has a check box and a column of its own, so a property can
        // be marked with several at once, or with none.
        chkCria = checkBox(TabSheet6, "chkCria", row, "PECUARIA_CRIA", QStringLiteral("Cria"));
        chkRecria = checkBox(TabSheet6, "chkRecria", row, "PECUARIA_RECRIA", QStringLiteral("Recria"));
        chkEngorda = checkBox(TabSheet6, "chkEngorda", row, "PECUARIA_ENGORDA", QStringLiteral("Engorda"));
        chkLeite = checkBox(TabSheet6, "chkLeite", row, "PECUARIA_LEITE", QStringLiteral("Leite"));
        for (QWidget *w : {static_cast<QWidget *>(chkCria), static_cast<QWidget *>(chkRecria),
                           static_cast<QWidget *>(chkEngorda), static_cast<QWidget *>(chkLeite)})
            kinds->addWidget(w);
        kinds->addStretch(1);

        auto *feeding = new QVBoxLayout(TabSheet7);
        feeding->setContentsMargins(14, 14, 14, 14);
        // The last argument is false, so these three choices stand one below the other. They are
        // stored as "I", "S" and "E".
        rgCriacaoAlimentacao = choice(
            TabSheet7, "rgCriacaoAlimentacao", row, "CRIACAO_ALIMENTACAO",
            QStringLiteral("Sistemas de Criação e Alimentação"),
            {QStringLiteral("Intensivo"), QStringLiteral("Semi-intensivo"), QStringLiteral("Extensivo")},
            {QStringLiteral("I"), QStringLiteral("S"), QStringLiteral("E")}, false);
        // Caps the frame's width, which would otherwise stretch across the whole page.
        rgCriacaoAlimentacao->setMaximumWidth(320);
        feeding->addWidget(rgCriacaoAlimentacao);
        feeding->addStretch(1);

        auto *pasture = formGrid(TabSheet8);
        memTiposAguada = memo(TabSheet8, "memTiposAguada", row, "TIPOS_AGUADA", 1024);
        addRow(pasture, 0, 0, QStringLiteral("Tipos de Aguada (Descrever)"), memTiposAguada);
        memPastagem = memo(TabSheet8, "memPastagem", row, "PASTAGEM", 1024);
        addRow(pasture, 1, 0, QStringLiteral("Pastagem (Descrever)"), memPastagem);
        // "Mecânica" is stored as "E" because "M" is already "Manual". Captions and letters must
        // be kept in step by position.
        rgTiposRocada = choice(TabSheet8, "rgTiposRocada", row, "TIPOS_ROCADA",
                               QStringLiteral("Tipos de Roçada"),
                               {QStringLiteral("Manual"), QStringLiteral("Mecânica"),
                                QStringLiteral("Herbicida"), QStringLiteral("Outros")},
                               {QStringLiteral("M"), QStringLiteral("E"), QStringLiteral("H"),
                                QStringLiteral("O")},
                               true);
        // Placed in the field column without a label, since the group carries its own title.
        pasture->addWidget(rgTiposRocada, 2, 1);
        pasture->setRowStretch(3, 1);

        auto *disposal = new QVBoxLayout(TabSheet10);
        disposal->setContentsMargins(14, 14, 14, 14);
        // The letters have a meaning only within their field: "C" is "Cremação" here but "Criação"
        // in TIPO_ESTABELECIMENTO, and "E" is "Enterramento" here but "Mecânica" in TIPOS_ROCADA.
        rgDestinoAnimalMorto = choice(
            TabSheet10, "rgDestinoAnimalMorto", row, "DESTINO_ANIMAL_MORTO",
            QStringLiteral("Destino dos animais mortos"),
            {QStringLiteral("Cremação"), QStringLiteral("Enterramento"), QStringLiteral("Outros")},
            {QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("O")}, true);
        disposal->addWidget(rgDestinoAnimalMorto);
        memDestinoMortoOutros = memo(TabSheet10, "memDestinoMortoOutros", row, "DESTINO_MORTO_OUTROS", 500);
        // The memo has no label on the page, so a screen reader needs this name to tell what it is
        // for.
        memDestinoMortoOutros->setAccessibleName(QStringLiteral("Destino dos animais mortos: Outros"));
        memDestinoMortoOutros->setFixedHeight(90);
        disposal->addWidget(memDestinoMortoOutros);
        disposal->addStretch(1);
    }

    // Distância
    {
        auto *box = new QHBoxLayout(TabSheet9);
        box->setContentsMargins(8, 8, 8, 8);
        UPD_Propriedade_Rural_Distancia =
            updates(this, "UPD_Propriedade_Rural_Distancia", propertytables::distanceInsert(),
                    propertytables::distanceModify(), propertytables::distanceDelete());
        // Of the three row sets built here, only the distances are given a lock statement along
        // with their insert, modify and delete.
        UPD_Propriedade_Rural_Distancia->setLockSql(propertytables::distanceLock());
        Q_Propriedade_Rural_Distancia = registerdata::newQuery(
            this, "Q_Propriedade_Rural_Distancia", propertytables::distances());
        // With cached updates, posting a row keeps the change in this row set until the updates
        // are applied; the update object then supplies the statements that write it. Posting alone
        // therefore does not reach the database.
        Q_Propriedade_Rural_Distancia->setCachedUpdates(true);
        Q_Propriedade_Rural_Distancia->setUpdateObject(UPD_Propriedade_Rural_Distancia);
        DS_Propriedade_Rural_Distancia = new DataSource(this, Q_Propriedade_Rural_Distancia);
        DS_Propriedade_Rural_Distancia->setObjectName(QStringLiteral("DS_Propriedade_Rural_Distancia"));
        DBGrid2 = new DbGrid(TabSheet9);
        DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
        DBGrid2->setAccessibleName(QStringLiteral("Distância"));
        DBGrid2->setDataSource(DS_Propriedade_Rural_Distancia);
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        // The members of a column are given by position. The company name and the total set the
        // last one, so they must also spell out the alignment before it, which the other columns
        // leave at its default.
        DBGrid2->setColumns({
            {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Código Empresa"), 100, right},
            {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), 300,
             Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, true},
            {QStringLiteral("DISTANCIA_ASFALTO"), QStringLiteral("Distância Asfalto"), 110, right},
            {QStringLiteral("DISTANCIA_TERRA"), QStringLiteral("Distância Terra"), 110, right},
            {QStringLiteral("DISTANCIA_TOTAL"), QStringLiteral("Distância Total"), 110, right,
             Qt::AlignCenter, true},
        });
        box->addWidget(DBGrid2, 1);
        auto *buttons = new QVBoxLayout;
        SpeedButton5 = sideButton(TabSheet9, "SpeedButton5", QStringLiteral("Inclui"),
                                  QStringLiteral("Inclui a Distancia da Propriedade"),
                                  st->standardIcon(QStyle::SP_FileDialogNewFolder));
        SpeedButton7 = sideButton(TabSheet9, "SpeedButton7", QStringLiteral("Exclui"),
                                  QStringLiteral("Exclui a Distancia da Propriedade"),
                                  st->standardIcon(QStyle::SP_TrashIcon));
        buttons->addWidget(SpeedButton5);
        buttons->addWidget(SpeedButton7);
        buttons->addStretch(1);
        box->addLayout(buttons);
        // The grid's menu adds and deletes distances; there is nothing to modify apart.
        Modifica1->setVisible(false);
        // Disabled as well as hidden, so the action cannot be triggered by another way than the
        // menu.
        Modifica1->setEnabled(false);
        usePopupMenu(DBGrid2, PopupMenu2);
    }

    // Documentos
    {
        auto *box = new QHBoxLayout(tabDocumentos);
        box->setContentsMargins(8, 8, 8, 8);
        UPD_Documentos =
            updates(this, "UPD_Documentos", propertytables::documentInsert(),
                    propertytables::documentModify(), propertytables::documentDelete());
        Q_Documentos = registerdata::newQuery(this, "Q_Documentos", propertytables::documents());
        // As with the distances, posted documents wait in the row set until the updates are
        // applied, so an added or changed document can still be dropped before that.
        Q_Documentos->setCachedUpdates(true);
        Q_Documentos->setUpdateObject(UPD_Documentos);
        DS_Documentos = new DataSource(this, Q_Documentos);
        DS_Documentos->setObjectName(QStringLiteral("DS_Documentos"));
        cxGridDocumentos = new GridView(tabDocumentos);
        cxGridDocumentos->setObjectName(QStringLiteral("cxGridDocumentos"));
        cxGridDocumentos->setAccessibleName(QStringLiteral("Documentos"));
        cxGridDocumentos->setDataSource(DS_Documentos);
        cxGridDocumentos->setColumns({
            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 190},
            {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Nome Arquivo"), 130},
            {QStringLiteral("NUMERO"), QStringLiteral("Número"), 110},
            {QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"), 130},
            {QStringLiteral("DESCRICAO_SUBTIPO"), QStringLiteral("SubTipo"), 150},
            {QStringLiteral("DATA_VALIDADE"), QStringLiteral("Data Validade"), 90},
            {QStringLiteral("URL_RETORNO_NICEPLANET"), QStringLiteral("Arquivo Retorno NicePlanet"),
             200, GridViewColumn::Hyperlink},
        });
        // The last column is a link. Opening by the grid itself is turned off, so a click on the
        // link does nothing unless a handler for it is set elsewhere.
        cxGridDocumentos->setOpenLinks(false);
        box->addWidget(cxGridDocumentos, 1);
        auto *buttons = new QVBoxLayout;
        btnInserirDocumento = sideButton(tabDocumentos, "btnInserirDocumento", QStringLiteral("Incluir"),
                                         QStringLiteral("Incluir arquivo"),
                                         st->standardIcon(QStyle::SP_FileDialogNewFolder));
        btnExcluirDocumento = sideButton(tabDocumentos, "btnExcluirDocumento", QStringLiteral("Excluir"),
                                         QStringLiteral("Excluir Arquivo"),
                                         st->standardIcon(QStyle::SP_TrashIcon));
        btnAlterarDocumentos = sideButton(tabDocumentos, "btnAlterarDocumentos", QStringLiteral("Alterar"),
                                          QStringLiteral("Altera Item"),
                                          st->standardIcon(QStyle::SP_FileDialogDetailedView));
        // Not made by sideButton, which creates a plain SpeedButton: this one must stay usable
        // when the window only shows the property. Its caption, hint, icon and minimum width are
        // therefore set by hand, with the same 110 as its neighbours.
        btnAbrirArquivo = new ViewerButton(tabDocumentos);
        btnAbrirArquivo->setObjectName(QStringLiteral("btnAbrirArquivo"));
        btnAbrirArquivo->setCaption(QStringLiteral("Abrir arquivo"));
        btnAbrirArquivo->setHint(QStringLiteral("Abre o arquivo PDF anexado ao documento"));
        btnAbrirArquivo->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
        btnAbrirArquivo->setMinimumWidth(110);
        for (QWidget *b : {static_cast<QWidget *>(btnInserirDocumento),
                           static_cast<QWidget *>(btnExcluirDocumento),
                           static_cast<QWidget *>(btnAlterarDocumentos),
                           static_cast<QWidget *>(btnAbrirArquivo)})
            buttons->addWidget(b);
        buttons->addStretch(1);
        box->addLayout(buttons);
    }

    // Histórico Bloqueio: the browse window's history of the property.
    {
        auto *box = new QVBoxLayout(TabSheet2);
        box->setContentsMargins(8, 8, 8, 8);
        DBGrid3 = new DbGrid(TabSheet2);
        DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
        DBGrid3->setAccessibleName(QStringLiteral("Histórico Bloqueio"));
        // The history is only looked at here, so the grid takes no edits.
        DBGrid3->setReadOnly(true);
        // The rows come from the browse window's source. No query is created for them here, so the
        // grid shows whatever history the browse window has loaded.
        DBGrid3->setDataSource(browse->DS_HistoricoBloqueioPropriedade);
        DBGrid3->setColumns({
            {QStringLiteral("DATA"), QStringLiteral("Data"), 140},
            {QStringLiteral("MOTIVO"), QStringLiteral("Motivo"), 390},
            {QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"), 100},
            {QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 110},
        });
        box->addWidget(DBGrid3);
    }

    // Histórico Monitoramento
    {
        auto *box = new QHBoxLayout(tabHistoricoMonitoramento);
        box->setContentsMargins(8, 8, 8, 8);
        UPD_Monitoramento =
            updates(this, "UPD_Monitoramento", propertytables::monitoringInsert(),
                    propertytables::monitoringModify(), propertytables::monitoringDelete());
        Q_Monitoramento =
            registerdata::newQuery(this, "Q_Monitoramento", propertytables::monitoring());
        // Posted requests are held in the row set too, and need the updates applied before they
        // are written.
        Q_Monitoramento->setCachedUpdates(true);
        Q_Monitoramento->setUpdateObject(UPD_Monitoramento);
        DS_Monitoramento = new DataSource(this, Q_Monitoramento);
        DS_Monitoramento->setObjectName(QStringLiteral("DS_Monitoramento"));
        cxGridMonitoramento = new BandedGridView(tabHistoricoMonitoramento);
        cxGridMonitoramento->setObjectName(QStringLiteral("cxGridMonitoramento"));
        cxGridMonitoramento->setAccessibleName(QStringLiteral("Histórico Monitoramento"));
        cxGridMonitoramento->setDataSource(DS_Monitoramento);
        // addBand returns the index by which a column names its band, so the bands must exist
        // before the columns are set. The third has no caption because it holds just the message
        // column, which carries its own.
        const int solicitacao = cxGridMonitoramento->addBand(QStringLiteral("Solicitação"));
        const int monitoramento = cxGridMonitoramento->addBand(QStringLiteral("Monitoramento"));
        const int mensagem = cxGridMonitoramento->addBand(QString());
        // Names each member instead of filling the column by position, so the band can be set
        // without spelling out those in between. The kind defaults to plain text; long texts ask
        // for Memo and the result's address for Hyperlink.
        const auto col = [](const char *field, const char *caption, int width, int band,
                            GridViewColumn::Kind kind = GridViewColumn::Text) {
            GridViewColumn c;
            c.fieldName = QString::fromLatin1(field);
            c.caption = QString::fromUtf8(caption);
            c.width = width;
            c.band = band;
            c.kind = kind;
            return c;
        };
        // Some captions repeat, such as "ID", "Data" and "Situação". The band above tells whether
        // a value belongs to the request or to its result, so a column put in the wrong band would
        // mislead the reader.
        cxGridMonitoramento->setColumns({
            col("ID_SOLICITACAO", "ID", 60, solicitacao),
            col("DATA_SOLICITACAO", "Data", 120, solicitacao),
            col("DESCRICAO_SOLICITACAO", "Situação", 110, solicitacao),
            col("USUARIO_SOLICITACAO", "Usuário", 90, solicitacao),
            col("ID_MONITORAMENTO", "ID", 60, monitoramento),
            col("DATA_CONCLUSAO", "Data", 120, monitoramento),
            col("DESCRICAO_MONITORAMENTO", "Situação", 90, monitoramento),
            col("BIOMA", "Bioma", 90, monitoramento),
            col("LATITUDE", "Latitude", 80, monitoramento),
            col("LONGITUDE", "Longitude", 80, monitoramento),
            col("COORDENADAS_ALTERADAS", "Coordenadas Alteradas", 80, monitoramento),
            col("PARECER", "Parecer", 220, monitoramento, GridViewColumn::Memo),
            col("TIPO_MONITORAMENTO", "Tipo", 100, monitoramento),
            col("DATA_MONITORAMENTO", "Data", 120, monitoramento),
            col("ANOTACOES", "Anotações", 200, monitoramento, GridViewColumn::Memo),
            col("STATUS", "Status", 80, monitoramento),
            col("LATITUDE_DECIMAL", "Latitude Decimal", 90, monitoramento),
            col("LONGITUDE_DECIMAL", "Longitude Decimal", 90, monitoramento),
            col("ID_SMBA", "ID SMBA", 80, monitoramento),
            col("COMERCIALIZACAO", "Comercialização", 100, monitoramento),
            col("DATA_CADASTRO_PARTIDA", "Data Partida", 120, monitoramento),
            col("USUARIO_ALTERACAO_PERTIDA", "Usuário Partida", 100, monitoramento),
            col("BLOCKCHAINHASH", "Código Hash", 160, monitoramento),
            col("ANALISE_CARTOGRAFICA_COMPL", "Analise Cartográfica Complementar", 200,
                monitoramento, GridViewColumn::Memo),
            col("ANALISE_CARTOGRAFICA_PARECER", "Analise Cartográfica Receber", 160, monitoramento),
            col("LINK_PDF_RESULTADO", "Arquivo Retorno NicePlanet", 200, monitoramento,
                GridViewColumn::Hyperlink),
            col("MENSAGEM", "Mensagem", 260, mensagem, GridViewColumn::Memo),
        });
        // As in the documents grid, the link to the result is not opened by the grid itself.
        cxGridMonitoramento->setOpenLinks(false);
        box->addWidget(cxGridMonitoramento, 1);
        auto *buttons = new QVBoxLayout;
        // The caption and hint are starting values; the hint is later renewed from the newest
        // request by AtualizaHintMonitoramento.
        btnIntegracaoNicePlanet = sideButton(tabHistoricoMonitoramento, "btnIntegracaoNicePlanet",
                                             QStringLiteral("NicePlanet"),
                                             QStringLiteral("Solicitar Monitoramento"),
                                             st->standardIcon(QStyle::SP_BrowserReload));
        buttons->addWidget(btnIntegracaoNicePlanet);
        buttons->addStretch(1);
        box->addLayout(buttons);
    }

    // The purchase parameters of one company. CODIGO_EMPRESA has to be set before the query is
    // opened. The CASE turns the unit 'A' into '@' and passes any other value through, a null
    // included, so code that reads UNIDADE_COMPRA must compare with '@' and will not meet 'A'.
    Q_Parametro_Compra = registerdata::newQuery(
        this, "Q_Parametro_Compra",
        {QStringLiteral("SELECT /*PRG# 3356*/ CODIGO_EMPRESA,"),
         QStringLiteral("       CATEGORIA_ENTRADA_CT,"),
         QStringLiteral("       CASE UNIDADE_COMPRA WHEN 'A' THEN '@' ELSE UNIDADE_COMPRA END "
                        "UNIDADE_COMPRA,"),
         QStringLiteral("       VISUALIZA_COMPRA_TRANSFERENCIA,"),
         QStringLiteral("       UTILIZA_LIBERACAO_PRECO,"),
         QStringLiteral("       PROGRAMA_BONUS,"),
         QStringLiteral("       VALIDA_CADAST_AMBIENTAL_RURAL,"),
         QStringLiteral("       INFORMAR_COMPRADOR_OC,"),
         QStringLiteral("       CONTROLE_DESCONTO,"),
         QStringLiteral("       CONTA_BANCARIA_FAVORECIDO,"),
         QStringLiteral("       UTILIZA_FECHAMENTO_PREVISAO,"),
         QStringLiteral("       UTILIZA_INTEGRACAO_NICEPLANET,"),
         QStringLiteral("       NICEPLANET_CODIGO_UNIDADE,"),
         QStringLiteral("       VISUALIZA_NEGOCIACAO_PESO_VIVO,"),
         QStringLiteral("       VALIDAR_COTA_OC,"), QStringLiteral("       VALIDAR_COTA_METODO,"),
         QStringLiteral("       COTA_ABATE_DATA_DIGITACAO"),
         QStringLiteral("  FROM KOVAL_PEC.PARAMETRO_ORDEM_COMPRA_GADO"),
         QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    // Finds the city and state of one postal code, given in the CEP parameter before opening. The
    // join is an inner one: an unknown code, or one whose city is absent from CIDADE, gives an
    // empty row set and no error, so the reader must test for that before using the fields.
    Q_Cidade = registerdata::newQuery(
        this, "Q_Cidade",
        {QStringLiteral("SELECT /*PRG# 3398*/ C.DESCRICAO, C.UF, C.ID_CIDADE"),
         QStringLiteral("  FROM KOVAL_FIN.CEP CEP, KOVAL_FIN.CIDADE C"),
         QStringLiteral(" WHERE CEP.CODIGO_CIDADE = C.ID_CIDADE"),
         QStringLiteral("   AND CEP.CEP = :CEP")});

    // Comes last because the control must already exist. It is the first field in the tab order of
    // the first page, so typing starts at the property's name.
    setInitialControl(DBEdit2);
}

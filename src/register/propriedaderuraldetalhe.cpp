/*
 * Runs the edit window of one rural property: address and CEP lookup, distances to companies,
 * monitoring requests and attached documents. The constructor connects the controls and query
 * events to the methods, and FormShow then reloads the dependent queries for the current MainTable
 * row. Distances, monitoring rows and documents are written to the database as soon as they are
 * posted, while the property itself is saved through Grava. Saving passes through readyToSave,
 * which leaves the focused field, posts a pending distance and asks about doubtful values. A step
 * that must stop its caller throws Abort.
 */
#include "register/propriedaderuraldetalhe.h"

#include "framework/moduleservices.h"
#include "framework/pesquisaglobal5.h"
#include "framework/speedbutton.h"
#include "platform/app/guard.h"
#include "platform/app/dialogs.h"
#include "platform/db/changescope.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "postalcode/cepservices.h"
#include "register/propriedaderural.h"
#include "register/prioridademonitoramento.h"
#include "register/propriedaderuraldetalhedocumentos.h"
#include "register/registerdata.h"
#include "register/storedfiles.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

using namespace registerdata;

namespace {

// Links of the NicePlanet platform open in the browser; anything else is not opened.
void openLink(const QString &link)
{
    // fromUserInput completes what was typed: a host name without a scheme gets http and passes,
    // while a local file path becomes a file URL and is refused below.
    const QUrl url = QUrl::fromUserInput(link);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        Dialogs::warning(QStringLiteral("O endereço \"%1\" não é um link da internet e não será aberto.")
                             .arg(link));
        return;
    }
    QDesktopServices::openUrl(url);
}

// F3 on a control runs `action` while the focus is in it (or in its cell editor).
void onF3(QWidget *control, std::function<void()> action)
{
    // The control owns the action, so both disappear together.
    auto *a = new QAction(control);
    a->setShortcut(QKeySequence(Qt::Key_F3));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    control->addAction(a);
    // Handlers of this window can throw Abort, and an exception must not travel through Qt's
    // signal delivery, so the action runs inside guarded.
    QObject::connect(a, &QAction::triggered, control, [action] { guarded(action); });
}

} // namespace

// Everything is wired before FormCreate runs at the end, which creates the CEP lookup and the two
// helper windows that the handlers use.
TF_PropriedadeRuralDetalhe::TF_PropriedadeRuralDetalhe(TF_PropriedadeRural *browse)
    : TCF_PropriedadeRuralDetalhe(browse)
{
    onSignal(PageControl1, &QTabWidget::currentChanged, this,
             &TF_PropriedadeRuralDetalhe::PageControl1Change);
    DBEdit6->OnExit = [this](QWidget *s) { DBEdit6Exit(s); };
    onF3(DBEdit6, [this] { DBEdit6KeyDown(DBEdit6, Qt::Key_F3); });
    SpeedButton8->OnClick = [this] { SpeedButton8Click(SpeedButton8); };
    sbCadastroCep->OnClick = [this] { sbCadastroCepClick(sbCadastroCep); };
    rgDestinoAnimalMorto->OnClick = [this](QWidget *s) { rgDestinoAnimalMortoClick(s); };

    SpeedButton5->OnClick = [this] { SpeedButton5Click(SpeedButton5); };
    SpeedButton7->OnClick = [this] { SpeedButton7Click(SpeedButton7); };
    // The menu entries share the handlers of the two buttons, so both ways of adding or deleting a
    // distance follow the same rules.
    onSignal(Adiciona1, &QAction::triggered, this, &TF_PropriedadeRuralDetalhe::SpeedButton5Click);
    onSignal(Exclui1, &QAction::triggered, this, &TF_PropriedadeRuralDetalhe::SpeedButton7Click);
    DBGrid2->OnEnter = [this](DbGrid *g) { DBGrid2Enter(g); };
    DBGrid2->OnColExit = [this](DbGrid *g) { DBGrid2ColExit(g); };
    DBGrid2->OnTitleClick = [this](DbGrid *, int column) { DBGrid2TitleClick(column); };
    onF3(DBGrid2, [this] { DBGrid2KeyDown(DBGrid2, Qt::Key_F3); });
    Query *d = Q_Propriedade_Rural_Distancia;
    d->AfterInsert = [this](Query *q) { Q_Propriedade_Rural_DistanciaAfterInsert(q); };
    d->BeforePost = [this](Query *q) { Q_Propriedade_Rural_DistanciaBeforePost(q); };
    d->AfterPost = [this](Query *q) { Q_Propriedade_Rural_DistanciaAfterPost(q); };
    d->AfterDelete = [this](Query *q) { Q_Propriedade_Rural_DistanciaAfterDelete(q); };
    d->AfterScroll = [this](Query *q) { Q_Propriedade_Rural_DistanciaAfterScroll(q); };
    // The property key is bound in BeforeOpen, so each reopening of the distances follows the
    // MainTable row without the caller setting it.
    d->BeforeOpen = [this](Query *q) { Q_Propriedade_Rural_DistanciaBeforeOpen(q); };

    Q_Monitoramento->AfterInsert = [this](Query *q) { Q_MonitoramentoAfterInsert(q); };
    Q_Monitoramento->AfterPost = [this](Query *q) { Q_MonitoramentoAfterPost(q); };
    connect(cxGridMonitoramento, &GridView::hyperlinkClicked, this,
            [](const QString &link) { guarded([&] { openLink(link); }); });
    btnIntegracaoNicePlanet->OnClick = [this] { btnIntegracaoNicePlanetClick(btnIntegracaoNicePlanet); };

    btnInserirDocumento->OnClick = [this] { btnInserirDocumentoClick(btnInserirDocumento); };
    btnAlterarDocumentos->OnClick = [this] { btnAlterarDocumentosClick(btnAlterarDocumentos); };
    btnExcluirDocumento->OnClick = [this] { btnExcluirDocumentoClick(btnExcluirDocumento); };
    btnAbrirArquivo->OnClick = [this] { btnAbrirArquivoClick(btnAbrirArquivo); };
    // A double click does what the change button does, including falling back to consultation when
    // that button is disabled.
    cxGridDocumentos->OnDblClick = [this](GridView *) { btnAlterarDocumentosClick(cxGridDocumentos); };
    connect(cxGridDocumentos, &GridView::hyperlinkClicked, this,
            [](const QString &link) { guarded([&] { openLink(link); }); });
    Q_Documentos->AfterInsert = [this](Query *q) { Q_DocumentosAfterInsert(q); };
    Q_Documentos->BeforePost = [this](Query *q) { Q_DocumentosBeforePost(q); };
    Q_Documentos->AfterPost = [this](Query *q) { Q_DocumentosAfterPost(q); };
    installChecks();

    FormCreate(this);
}

// Within a destructor the call resolves to this class's FormDestroy, so the helpers go while the
// base window still exists.
TF_PropriedadeRuralDetalhe::~TF_PropriedadeRuralDetalhe()
{
    FormDestroy(this);
}

void TF_PropriedadeRuralDetalhe::FormCreate(QObject *Sender)
{
    TF_DetailGrid5::FormCreate(Sender);
    m_cep = services().postalCodeLookup.make(this);
    m_documents = new TF_PropriedadeRuralDetalheDocumentos(this);
    m_priority = new TF_OrdemCompraDetalhePrioridadeMonitoramento(this);
}

// Helpers are released in the reverse order of their creation, ahead of the base class cleanup.
// The pointers are cleared, so a second call would delete nothing.
void TF_PropriedadeRuralDetalhe::FormDestroy(QObject *)
{
    delete m_priority;
    m_priority = nullptr;
    delete m_documents;
    m_documents = nullptr;
    m_cep.reset();
}

// The record belongs to m_cep, so it can be used only between FormCreate and FormDestroy. The web
// lookup and ConsultaCepLocal share it, and each new lookup replaces the previous result.
TDadosCEP &TF_PropriedadeRuralDetalhe::Dados()
{
    return m_cep->Dados();
}

// Brings the window in line with the current row on each showing: caption, first page, dependent
// queries and hint. The base runs first.
void TF_PropriedadeRuralDetalhe::FormShow(QObject *Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    Query *row = MainTable;

    Query *config = m_browse->Q_ConfigKoval;
    QString caption = QStringLiteral("Inscrição Produtor");
    const QVariant nomenclatura =
        hasRow(config) ? config->fieldByName(QStringLiteral("NOMENCLATURA_INSC_PRODUTOR"))->value()
                       : QVariant();
    // The configured name wins only when the country code is not 55 and the name is filled. With
    // code 55 a filled name is ignored and the second test decides: type 'F' with POSSUI_CNPJ 1
    // gives "Inscrição Estadual", and other rows keep the default.
    if (hasRow(config) &&
        config->fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->asInteger() != 55 &&
        !nomenclatura.toString().isEmpty()) {
        caption = nomenclatura.toString();
    } else if (hasRow(row) &&
               row->fieldByName(QStringLiteral("TIPO_ENTIDADE"))->asString() == u'F' &&
               row->fieldByName(QStringLiteral("POSSUI_CNPJ"))->asInteger() == 1) {
        caption = QStringLiteral("Inscrição Estadual");
    }
    Label2->setText(caption);
    DBEdit1->setAccessibleName(caption);

    // currentChanged fires only when the page really changes, so the focus is also set here for a
    // window that was already on the first page.
    PageControl1->setCurrentWidget(TabSheet1);
    DBEdit2->setFocus(Qt::OtherFocusReason);
    // Called by hand because no click happens on showing, yet the memo must match the option
    // stored in the row.
    rgDestinoAnimalMortoClick(rgDestinoAnimalMorto);
    reopenDistances();
    ExibeNumeroAdepara();
    const QVariant key = row ? row->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value() : QVariant();
    // A new parameter value takes effect when the query is opened, hence close, bind, open for
    // each of the three queries.
    Q_Documentos->close();
    Q_Documentos->paramByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setAsNumber(key);
    Q_Documentos->open();
    Q_Monitoramento->close();
    Q_Monitoramento->paramByName(QStringLiteral("id_propriedade_rural")).setAsNumber(key);
    Q_Monitoramento->open();
    Q_Parametro_Compra->close();
    Q_Parametro_Compra->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsNumber(EmpresaAtual());
    Q_Parametro_Compra->open();
    // Must come after Q_Monitoramento is reopened, since the hint depends on its current row.
    AtualizaHintMonitoramento();
}

// Puts the focus on the first useful control of the chosen page, so typing can start without the
// mouse.
void TF_PropriedadeRuralDetalhe::PageControl1Change(QObject *)
{
    QWidget *current = PageControl1->currentWidget();
    if (current == TabSheet1) {
        DBEdit2->setFocus(Qt::OtherFocusReason);
    } else if (current == TabSheet3) {
        edtNIRF->setFocus(Qt::OtherFocusReason);
    } else if (current == TabSheet2) {
        DBGrid3->setFocus(Qt::OtherFocusReason);
    } else if (current == TabSheet4) {
        PageControl2->setFocus(Qt::OtherFocusReason);
        // The inner tabs start at TabSheet5 again on each visit. The focus then moves on to the
        // first infrastructure choice, if there is one.
        PageControl2->setCurrentWidget(TabSheet5);
        if (!infraestrutura.isEmpty())
            infraestrutura.first()->button(0)->setFocus(Qt::OtherFocusReason);
    }
}

// The number is shown only for properties whose UF is "PA". The methods here that fill in UF call
// this afterwards; a new place that sets UF by code has to do the same.
void TF_PropriedadeRuralDetalhe::ExibeNumeroAdepara()
{
    const bool para = hasRow(MainTable) &&
                      MainTable->fieldByName(QStringLiteral("UF"))->asString() == QLatin1String("PA");
    lblNumeroAdepara->setVisible(para);
    DBEdit5->setVisible(para);
}

void TF_PropriedadeRuralDetalhe::FormKeyPress(QObject *Sender, QChar &Key)
{
    // Enter skips the digit filter and reaches the base handler; without that exception it would
    // be swallowed as a non-digit.
    if (focusedControl() == DBEdit5 && Key != u'\r') {
        DBEdit5KeyPress(DBEdit5, Key);
        if (Key.isNull())
            return;
    }
    TF_DetailGrid5::FormKeyPress(Sender, Key);
}

// Rejects a key by setting it to null: '7' and backspace pass, 'A' becomes null and FormKeyPress
// stops there.
void TF_PropriedadeRuralDetalhe::DBEdit5KeyPress(QObject *, QChar &Key)
{
    if (!Key.isDigit() && Key != u'\b')
        Key = QChar();
}

void TF_PropriedadeRuralDetalhe::rgDestinoAnimalMortoClick(QObject *)
{
    // Indexes count from 0, so the memo appears for the third option. It is only hidden for the
    // others; its text is not cleared.
    memDestinoMortoOutros->setVisible(rgDestinoAnimalMorto->itemIndex() == 2);
}

// Postal codes

bool TF_PropriedadeRuralDetalhe::webServiceCep() const
{
    // Without a configuration row the answer is false, and the CEP is looked up in the local
    // tables.
    Query *config = m_browse->Q_ConfigKoval;
    return hasRow(config) &&
           config->fieldByName(QStringLiteral("UTILIZA_WEBSERVICE_CEP"))->asInteger() == 1;
}

// Looks for a digit instead of testing for empty text, because a text made of separators only,
// such as "-", is not an entered CEP.
bool TF_PropriedadeRuralDetalhe::cepEntered() const
{
    const QString text = DBEdit6->text();
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// Returns 0 when the CEP is found and -1 when it is not, the same codes that m_cep->Consulta is
// tested for. A hit fills Dados from the first row only; a miss leaves Dados as it was.
int TF_PropriedadeRuralDetalhe::ConsultaCepLocal(const QString &cep)
{
    QSqlQuery q = database().run(
        QStringLiteral("SELECT /*PRG# 3398*/ C.ID_CIDADE, C.CODIGO_MUNICIPIO_IBGE, CEP.CEP, "
                       "CEP.LOGRADOURO, C.UF, C.DESCRICAO, CEP.BAIRRO"
                       "  FROM KOVAL_FIN.CEP CEP, KOVAL_FIN.CIDADE C"
                       " WHERE C.ID_CIDADE = CEP.CODIGO_CIDADE"
                       "   AND CEP.CEP = :CEP"),
        SqlParams().text(QStringLiteral("CEP"), cep));
    if (!q.next())
        return -1;
    TDadosCEP &d = Dados();
    // Values are read by position, so this order must follow the column order of the SELECT above.
    d.IDCidade = q.value(0).toDouble();
    d.CodigoMunicipio = q.value(1).toString();
    d.CEP = q.value(2).toString();
    d.Endereco = q.value(3).toString();
    d.UF = q.value(4).toString();
    d.Municipio = q.value(5).toString();
    d.Bairro = q.value(6).toString();
    return 0;
}

// Runs the CEP check when the field is left, but only while the row is being edited and a digit
// was typed. On an existing row an unchanged CEP costs no lookup; a row being inserted is checked
// at each exit.
void TF_PropriedadeRuralDetalhe::DBEdit6Exit(QObject *)
{
    Query *row = MainTable;
    if (!row || !row->isEditing() || !cepEntered())
        return;
    Field *cep = row->fieldByName(QStringLiteral("CEP"));
    // The old value passes through the field's own textOf, so both sides are compared as text in
    // the same format.
    const bool changed = cep->asString() != cep->textOf(cep->oldValue());
    if (row->state() == DataSetState::Insert || changed)
        postalCodeCheck();
}

// Checks the CEP in the row and fills in the address from it. With the web service a failure
// aborts before any field is changed; with the local tables an unknown CEP only brings a warning.
// The caller must make sure MainTable exists.
void TF_PropriedadeRuralDetalhe::postalCodeCheck()
{
    Query *row = MainTable;
    const QString cep = row->fieldByName(QStringLiteral("CEP"))->asString();
    if (webServiceCep()) {
        const int result = m_cep->Consulta(cep);
        if (result != 0) {
            if (result == -1)
                Dialogs::warning(QStringLiteral("CEP não encontrado!"));
            else
                Dialogs::error(QStringLiteral("Falha na Comunicação!"));
            // The field is being left at this moment, so focus set now could be overridden by the
            // change in progress. The zero timer returns it once the pending events are done.
            QTimer::singleShot(0, DBEdit6, [this] { DBEdit6->setFocus(Qt::OtherFocusReason); });
            throw Abort();
        }
        // The CEP was read from the row itself, so only the address fields are copied back.
        applyLookup(false);
        return;
    }

    Q_Cidade->close();
    // The guard closes Q_Cidade on each way out, also when a field assignment throws.
    const auto closeCidade = qScopeGuard([this] { Q_Cidade->close(); });
    Q_Cidade->paramByName(QStringLiteral("CEP")).setAsString(cep);
    Q_Cidade->open();
    if (!Q_Cidade->isEmpty()) {
        row->fieldByName(QStringLiteral("Cidade"))
            ->setValue(Q_Cidade->fieldByName(QStringLiteral("DESCRICAO"))->value());
        row->fieldByName(QStringLiteral("UF"))->setValue(Q_Cidade->fieldByName(QStringLiteral("UF"))->value());
        // The street is not taken from Q_Cidade but read separately from the CEP table.
        row->fieldByName(QStringLiteral("Endereço"))
            ->setValue(BuscaCampo(QStringLiteral("KOVAL_FIN.CEP"), QStringLiteral("LOGRADOURO"),
                                  QStringLiteral("CEP"), QString(), cep));
        ExibeNumeroAdepara();
    }
    // An empty CEP gets no warning, since leaving the field blank is allowed; FormCloseQuery lets
    // a blank one pass too.
    if (!cep.isEmpty()) {
        const bool known = database()
                               .run(QStringLiteral("SELECT /*PRG#3398*/ C.DESCRICAO  FROM KOVAL_FIN.CIDADE C, "
                                                   "KOVAL_FIN.CEP CEP \n WHERE C.CODIGO = "
                                                   "CEP.CODIGO_CIDADE \n   AND CEP.CEP = :CEP "),
                                    SqlParams().text(QStringLiteral("CEP"), cep))
                               .next();
        if (!known)
            Dialogs::warning(QStringLiteral("CEP Inválido!!"));
    }
}

// Copies the last lookup from Dados into the property. withCep is true after a search, where the
// user picked a CEP that the row does not have yet, and false after checking one already typed.
void TF_PropriedadeRuralDetalhe::applyLookup(bool withCep)
{
    Query *row = MainTable;
    // The search button can be used on a row that is only being shown, so editing is started
    // before fields are set.
    if (!row->isEditing())
        row->edit();
    const TDadosCEP &d = Dados();
    if (withCep)
        row->fieldByName(QStringLiteral("CEP"))->setValue(d.CEP);
    row->fieldByName(QStringLiteral("Endereço"))->setValue(d.Endereco);
    row->fieldByName(QStringLiteral("Bairro"))->setValue(d.Bairro);
    row->fieldByName(QStringLiteral("Cidade"))->setValue(d.Municipio);
    row->fieldByName(QStringLiteral("UF"))->setValue(d.UF);
    ExibeNumeroAdepara();
    // Delayed for the same reason as in postalCodeCheck: the call may come from a focus change
    // that is still under way.
    QTimer::singleShot(0, DBEdit3, [this] { DBEdit3->setFocus(Qt::OtherFocusReason); });
}

void TF_PropriedadeRuralDetalhe::DBEdit6KeyDown(QObject *, int Key)
{
    // F3 goes through the button, so a disabled button also switches off the key.
    if (Key == Qt::Key_F3 && SpeedButton8->isEnabled())
        SpeedButton8->click();
}

// Searches for a CEP through the web service or, when that is off, in a list from the local
// tables. In both cases the address is filled in from the chosen CEP.
void TF_PropriedadeRuralDetalhe::SpeedButton8Click(QObject *)
{
    if (webServiceCep()) {
        const int result = m_cep->Pesquisa();
        // Code -2 ends quietly with the row unchanged; the other non-zero codes are reported to
        // the user.
        if (result == -2)
            return;
        if (result != 0) {
            Dialogs::error(result == -1 ? QStringLiteral("CEP não encontrado!")
                                        : QStringLiteral("Falha na Comunicação!"));
            if (canFocus(DBEdit6))
                DBEdit6->setFocus(Qt::OtherFocusReason);
            return;
        }
        applyLookup(true);
        return;
    }
    DBEdit6->setFocus(Qt::OtherFocusReason);
    const QVariant cep = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG# 3398*/ CEP.CEP \"CEP\", CEP.LOGRADOURO \"Logradouro\", "
                       "C.DESCRICAO \"Cidade\", C.UF \"Estado\" FROM KOVAL_FIN.CEP CEP, "
                       "KOVAL_FIN.CIDADE C WHERE CEP.CODIGO_CIDADE = C.ID_CIDADE"),
        1, 3, 1, pgWordSearch);
    if (isNull(cep))
        return;
    if (!MainTable->isEditing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CEP"))->setValue(cep);
    // Setting the field by code does not leave the control, so the check that normally runs on
    // exit is called here to fill in the city, UF and street.
    postalCodeCheck();
}

void TF_PropriedadeRuralDetalhe::sbCadastroCepClick(QObject *)
{
    // The unique_ptr destroys the dialog on return, although this window is passed to make;
    // without it each click could leave a dialog behind.
    std::unique_ptr<QDialog> cadastro = services().postalCodeRegister.make(this);
    cadastro->exec();
}

// Distances

void TF_PropriedadeRuralDetalhe::reopenDistances()
{
    // Opening again rereads the rows and binds the current property key through BeforeOpen. A
    // distance still being typed has to be posted first, as readyToSave does.
    Q_Propriedade_Rural_Distancia->close();
    Q_Propriedade_Rural_Distancia->open();
}

void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaBeforeOpen(Query *DataSet)
{
    // Without a current property the parameter is bound to null and not left at the key of the
    // property shown before.
    DataSet->paramByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))
        .setAsNumber(hasRow(MainTable) ? MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value()
                                       : QVariant());
}

void TF_PropriedadeRuralDetalhe::postPendingDistance()
{
    Query *d = Q_Propriedade_Rural_Distancia;
    if (!d->isEditing())
        return;
    // Moves text still in the focused cell into the row; otherwise the test below could take a
    // typed change for an untouched row.
    d->updateRecord();
    // A row only entered, not changed, has nothing to write; one whose write failed before
    // (back in edit with its change) still has.
    if (d->state() == DataSetState::Edit && !d->isModified() &&
        d->updateStatus() == UpdateStatus::Unmodified)
        d->cancel();
    else
        d->post();
}

// Opens the grid for typing and appends a row. Columns 1 and 4 are locked individually after the
// whole grid has been made writable.
void TF_PropriedadeRuralDetalhe::SpeedButton5Click(QObject *)
{
    DBGrid2->setReadOnly(false);
    DBGrid2->setColumnReadOnly(1, true);
    DBGrid2->setColumnReadOnly(4, true);
    Query *d = Q_Propriedade_Rural_Distancia;
    // A row only entered (the grid puts it in edit) is no row being typed.
    if (d->state() == DataSetState::Edit && !d->isModified())
        d->cancel();
    // A row being typed is kept as it is; appending now would move away from it before the user
    // has finished.
    if (d->isEditing())
        return;
    d->append();
    DBGrid2->setFocus(Qt::OtherFocusReason);
    DBGrid2->setSelectedColumn(0);
}

// Entering a writable grid puts its row in edit even if the user only passes through. That is why
// postPendingDistance and SpeedButton5Click treat an unmodified row in edit as not typed.
void TF_PropriedadeRuralDetalhe::DBGrid2Enter(QObject *)
{
    Query *d = Q_Propriedade_Rural_Distancia;
    if (DBGrid2->isReadOnly() || !d->isActive())
        return;
    d->edit(); // a new row when there is none
    DBGrid2->setSelectedColumn(0);
}

// Recomputes the company name and the total whichever column was left, so neither can lag behind.
// An empty company code clears the name.
void TF_PropriedadeRuralDetalhe::DBGrid2ColExit(QObject *)
{
    Query *d = Q_Propriedade_Rural_Distancia;
    if (!d->isEditing())
        return;
    const QVariant company = d->fieldByName(QStringLiteral("CODIGO_EMPRESA"))->value();
    d->fieldByName(QStringLiteral("RAZAO_SOCIAL"))
        ->setValue(isNull(company) ? QVariant()
                                   : BuscaCampo(QStringLiteral("KOVAL_FIS.EMPRESA"),
                                                QStringLiteral("razao_social"),
                                                QStringLiteral("codigo_empresa"), QString(), company));
    // For example, 12.5 of asphalt and 3 of dirt road give a total of 15.5.
    const double total = d->fieldByName(QStringLiteral("DISTANCIA_ASFALTO"))->asFloat() +
                         d->fieldByName(QStringLiteral("DISTANCIA_TERRA"))->asFloat();
    d->fieldByName(QStringLiteral("DISTANCIA_TOTAL"))->setValue(total);
}

void TF_PropriedadeRuralDetalhe::DBGrid2KeyDown(QObject *, int Key)
{
    // The search returns a company code, so F3 works only in column 0, where that code is entered.
    if (Key != Qt::Key_F3 || DBGrid2->isReadOnly() || DBGrid2->selectedColumn() != 0)
        return;
    const QVariant code = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG# 3398*/ codigo_empresa \"Código\", razao_social \"Razão Social\" "
                       "FROM KOVAL_FIS.EMPRESA"),
        1, 2, 3, pgWordSearch);
    if (isNull(code))
        return;
    Query *d = Q_Propriedade_Rural_Distancia;
    if (!d->isEditing())
        d->edit();
    d->fieldByName(QStringLiteral("CODIGO_EMPRESA"))->setValue(code);
    // Called by hand because a value set by code leaves no column; without it the company name
    // would stay that of the old code.
    DBGrid2ColExit(DBGrid2);
    DBGrid2->setFocus(Qt::OtherFocusReason);
}

void TF_PropriedadeRuralDetalhe::DBGrid2TitleClick(int Column)
{
    // The pending row is posted before the title click acts on the grid. If the post is refused,
    // its Abort ends the click here.
    postPendingDistance();
    CliqueTitulo(DBGrid2, Column);
}

void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterInsert(Query *DataSet)
{
    DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))
        ->setValue(MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value());
    // The number is drawn when the row is inserted, so a row that is later cancelled leaves a gap
    // in the sequence.
    DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL_DISTANCIA"))
        ->setValue(ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_PROPRIEDADE_RURAL_DISTANCIA")));
}

void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaBeforePost(Query *DataSet)
{
    // The row is looked at before the property is written for it: an empty row is dropped and
    // a half-filled one refused without saving anything.
    const bool noAsphalt = DataSet->fieldByName(QStringLiteral("DISTANCIA_ASFALTO"))->isNull();
    const bool noDirt = DataSet->fieldByName(QStringLiteral("DISTANCIA_TERRA"))->isNull();
    // With both distances missing the row is discarded. Abort must follow, or the post would go on
    // with a row that has just been cancelled.
    if (noAsphalt && noDirt) {
        DataSet->cancel();
        throw Abort();
    }
    // The test is for null, not zero: 10 of asphalt with an empty dirt road is refused, while 10
    // and 0 is accepted. The refused row stays in edit for correction.
    if (noAsphalt || noDirt) {
        Dialogs::error(QStringLiteral("Informe a distância corretamente! "));
        throw Abort();
    }
    // The property is saved first, so that it exists before its distance.
    if (MainTable && MainTable->isEditing())
        Grava();
}

// Writes the posted distance immediately. On a conflict the user may keep the typed values or
// reload; Abort follows both answers, so no caller goes on as if the row had been saved.
void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterPost(Query *DataSet)
{
    try {
        writeAtOnce(DataSet);
    } catch (const RowChangedError &) {
        if (Dialogs::confirm(QStringLiteral(
                "Outro usuário alterou ou excluiu esta distância depois que você a abriu. Sua "
                "alteração não foi gravada e continua na tela.\n\nDeseja recarregar as "
                "distâncias como estão gravadas agora? Sua alteração será descartada.")) ==
            QMessageBox::Yes) {
            // First the editing ends, then the cached change is dropped, and only then are the
            // rows read again. If the user declines, the unsaved change remains and
            // postPendingDistance tries it again.
            DataSet->cancel();
            DataSet->cancelUpdates();
            reopenDistances();
        }
        throw Abort();
    }
}

void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterDelete(Query *DataSet)
{
    writeAtOnce(DataSet);
}

// Posts a row in edit once it has a company and at least one distance. One distance is enough here
// because BeforePost then reports the missing one.
void TF_PropriedadeRuralDetalhe::Q_Propriedade_Rural_DistanciaAfterScroll(Query *DataSet)
{
    if (!DataSet->isEditing())
        return;
    const bool company = !DataSet->fieldByName(QStringLiteral("CODIGO_EMPRESA"))->isNull();
    const bool distance = !DataSet->fieldByName(QStringLiteral("DISTANCIA_ASFALTO"))->isNull() ||
                          !DataSet->fieldByName(QStringLiteral("DISTANCIA_TERRA"))->isNull();
    if (company && distance)
        DataSet->post();
}

// Asks first, then deletes. A row still being inserted is only cancelled; a stored one is deleted
// in the database through the AfterDelete handler.
void TF_PropriedadeRuralDetalhe::SpeedButton7Click(QObject *)
{
    Query *d = Q_Propriedade_Rural_Distancia;
    if (!hasRow(d))
        return;
    if (Dialogs::confirm(QStringLiteral("Deseja excluir registro?")) != QMessageBox::Yes)
        return;
    if (d->state() == DataSetState::Insert) {
        d->cancel(); // never written: nothing to delete in the database
        return;
    }
    // A failure shows the distances as the database holds them.
    ChangeScope change(*d, OnFailure::CancelAndReread);
    d->deleteRecord();
    // Reached only when deleteRecord and the write inside it did not throw; otherwise the scope
    // ends without a commit.
    change.commit();
}

// Monitoring

void TF_PropriedadeRuralDetalhe::Q_MonitoramentoAfterInsert(Query *DataSet)
{
    // Key, property and requesting user are filled in at insertion, so code that adds a request
    // supplies only the remaining fields.
    DataSet->fieldByName(QStringLiteral("id_ordem_compra_monitoramento"))
        ->setValue(ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_ORDEM_COMPRA_MONITORAMENTO")));
    DataSet->fieldByName(QStringLiteral("id_propriedade_rural"))
        ->setValue(MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value());
    DataSet->fieldByName(QStringLiteral("usuario_solicitacao"))->setValue(UsuarioBanco());
}

void TF_PropriedadeRuralDetalhe::Q_MonitoramentoAfterPost(Query *DataSet)
{
    writeAtOnce(DataSet);
}

void TF_PropriedadeRuralDetalhe::AtualizaHintMonitoramento()
{
    // A request without ID_MONITORAMENTO is still open, so the button offers to consult it. With
    // no request at all, or with the number filled in, it offers to make a new one.
    const bool open = hasRow(Q_Monitoramento) &&
                      Q_Monitoramento->fieldByName(QStringLiteral("ID_MONITORAMENTO"))->isNull();
    btnIntegracaoNicePlanet->setHint(open ? QStringLiteral("Consultar Monitoramento")
                                          : QStringLiteral("Solicitar Monitoramento"));
}

// Documents

void TF_PropriedadeRuralDetalhe::postPropertyRow()
{
    // Brings the property into a state that documents can refer to and leaves it in edit, so the
    // user can go on typing after the document editor closes.
    Query *row = MainTable;
    if (!row || !row->isEditing())
        return;
    // A property not yet in the database is saved first: its documents are written at once
    // and must not point at a property that may never be saved. It is saved as "Grava" saves
    // it, distance check included.
    if (row->state() == DataSetState::Insert || row->updateStatus() == UpdateStatus::Inserted) {
        // readyToSave has already told the user what is missing; Abort keeps openDocumentEditor
        // from opening the editor.
        if (!readyToSave())
            throw Abort();
        Grava();
        row->edit();
        return;
    }
    // A property already stored is only posted, which runs the row's checks, and is then put back
    // in edit.
    row->post();
    row->edit();
}

// One way in for new, changed and consulted documents. Changing needs a current row; a new
// document does not.
void TF_PropriedadeRuralDetalhe::openDocumentEditor(bool isNew)
{
    if (!isNew && !hasRow(Q_Documentos))
        return;
    // The enabled state of the change button decides for all callers. When it is disabled the
    // property row is not touched, and even a request for a new document opens in consultation.
    const bool mayChange = btnAlterarDocumentos->isEnabled();
    if (mayChange)
        postPropertyRow();
    // Set up after postPropertyRow, so an Abort there skips the reread. From here on the list is
    // refreshed even if the editor throws.
    const auto reopen = qScopeGuard([this] { Q_Documentos->refresh(); });
    if (!mayChange)
        m_documents->ConsultaRegistro(Q_Documentos);
    else if (isNew)
        m_documents->NovoRegistro(Q_Documentos);
    else
        m_documents->AlteraRegistro(Q_Documentos);
}

void TF_PropriedadeRuralDetalhe::btnInserirDocumentoClick(QObject *)
{
    openDocumentEditor(true);
}

void TF_PropriedadeRuralDetalhe::btnAlterarDocumentosClick(QObject *)
{
    openDocumentEditor(false);
}

void TF_PropriedadeRuralDetalhe::btnExcluirDocumentoClick(QObject *)
{
    Query *docs = Q_Documentos;
    if (!hasRow(docs))
        return;
    if (Dialogs::confirm(QStringLiteral("Deseja excluir registro?")) != QMessageBox::Yes)
        return;
    {
        // Both ways of removing a document share one scope, and a failure shows the list as the
        // database holds it. The block closes the scope before the refresh below.
        ChangeScope change(*docs, OnFailure::CancelAndReread);
        // Sent to NicePlanet: kept, marked deleted.
        if (docs->fieldByName(QStringLiteral("ID_INTEGRACAO"))->asFloat() <= 0) {
            docs->deleteRecord();
        } else {
            // With ID_INTEGRACAO 42, for example, the row stays and gets EXCLUIDO 1; with 0 it is
            // really deleted. The post writes it through the AfterPost handler.
            docs->edit();
            docs->fieldByName(QStringLiteral("EXCLUIDO"))->setValue(1);
            docs->post();
        }
        change.commit();
    }
    docs->refresh();
}

void TF_PropriedadeRuralDetalhe::btnAbrirArquivoClick(QObject *)
{
    Query *docs = Q_Documentos;
    if (!hasRow(docs))
        return;
    // The file is stored in the row itself, so an empty ARQUIVO means nothing was attached and
    // there is nothing to open.
    const QByteArray content = docs->fieldByName(QStringLiteral("ARQUIVO"))->asBytes();
    if (content.isEmpty()) {
        Dialogs::information(QStringLiteral("Este documento não tem arquivo anexado."));
        return;
    }
    storedfiles::open(content, docs->fieldByName(QStringLiteral("NOME_ARQUIVO"))->asString());
}

void TF_PropriedadeRuralDetalhe::Q_DocumentosAfterInsert(Query *DataSet)
{
    DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL_DOCTOS"))
        ->setValue(ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_PROPRIEDADE_RURAL_DOCTOS")));
    DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))
        ->setValue(MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value());
    // A new document starts as not deleted and with type 1. The subtype check in BeforePost uses
    // this type unless the user has chosen another.
    DataSet->fieldByName(QStringLiteral("EXCLUIDO"))->setValue(0);
    DataSet->fieldByName(QStringLiteral("TIPO"))->setValue(1);
}

void TF_PropriedadeRuralDetalhe::Q_DocumentosBeforePost(Query *DataSet)
{
    // The list shows a document by its subtype: a new one of a type that has subtypes is not
    // stored without one.
    if (DataSet->state() != DataSetState::Insert ||
        !DataSet->fieldByName(QStringLiteral("SUB_TIPO"))->isNull())
        return;
    const QVariant subtypes = database().scalar(
        QStringLiteral("SELECT COUNT(*) FROM KOVAL_PEC.V_SUBTIPO_DOC_PROPRIED_SMGEO "
                       "WHERE CODIGO_TIPO = :TIPO"),
        SqlParams().number(QStringLiteral("TIPO"),
                           DataSet->fieldByName(QStringLiteral("TIPO"))->value()));
    // A type without subtypes may be stored without one; demanding it would make such documents
    // impossible to save.
    if (subtypes.toLongLong() == 0)
        return;
    Dialogs::warning(QStringLiteral("É necessário informar o SubTipo do documento!"));
    throw Abort();
}

void TF_PropriedadeRuralDetalhe::Q_DocumentosAfterPost(Query *DataSet)
{
    writeAtOnce(DataSet);
}

// Saving and closing

// The focused field is left here, its warnings held: the save asks about doubtful values
// together below.
bool TF_PropriedadeRuralDetalhe::readyToSave()
{
    {
        // The rollback restores the flag at the end of the block, also when leaving the field
        // throws, so later warnings are not held back.
        const QScopedValueRollback hold(m_holdFieldWarnings, true);
        ExecutaOnExit();
    }
    // The typed distance must be stored before the rows are read again, or it would be lost. Its
    // BeforePost may already save the property through Grava.
    postPendingDistance();
    reopenDistances();
    // At least one stored distance is required, counted after the reread and so as the database
    // holds them.
    if (Q_Propriedade_Rural_Distancia->isEmpty()) {
        Dialogs::warning(QStringLiteral("É necessário informar a distância da propriedade rural"));
        return false;
    }
    // The row may have left edit, for instance when posting the distance saved the property, and
    // the save that follows needs it in edit.
    if (!MainTable->isEditing())
        MainTable->edit();
    return confirmDoubtfulValues();
}

void TF_PropriedadeRuralDetalhe::ExecutaOnExit()
{
    // Does nothing while m_fieldLeft is set, which is the case only while the base save or
    // new-record click runs after readyToSave.
    if (!m_fieldLeft)
        TF_DetailGrid5::ExecutaOnExit();
}

void TF_PropriedadeRuralDetalhe::B_GravaClick(QObject *Sender)
{
    if (!readyToSave())
        return;
    // readyToSave left the field: a second run would check a typed CEP twice.
    const QScopedValueRollback once(m_fieldLeft, true);
    TF_DetailGrid5::B_GravaClick(Sender);
}

// Saves through the base and turns a conflict with another user into a question. Abort follows
// both answers, so callers such as postPropertyRow or the distance's BeforePost do not continue
// with an unsaved property.
void TF_PropriedadeRuralDetalhe::Grava()
{
    try {
        TF_DetailGrid5::Grava();
    } catch (const RowChangedError &) {
        if (Dialogs::confirm(QStringLiteral(
                "Outro usuário alterou ou excluiu esta propriedade rural depois que você a "
                "abriu. Suas alterações não foram gravadas e continuam na tela.\n\nDeseja "
                "recarregar a propriedade como está gravada agora? Suas alterações serão "
                "descartadas.")) == QMessageBox::Yes)
            reloadProperty();
        throw Abort();
    }
}

void TF_PropriedadeRuralDetalhe::reloadProperty()
{
    Query *row = MainTable;
    // The key is noted before the refresh, because afterwards the query may stand on another row
    // or no longer contain this one.
    const QVariant key = row->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value();
    row->cancelUpdates();
    row->refresh();
    // Not finding the key means that the property was deleted. The row is then not put in edit,
    // since that would change whichever property happens to be current.
    if (!row->locate(QStringLiteral("ID_PROPRIEDADE_RURAL"), key)) {
        Dialogs::information(QStringLiteral("A propriedade rural foi excluída por outro usuário."));
        reopenDistances();
        return;
    }
    row->edit();
    reopenDistances();
}

// Saves the current property under the same conditions as B_GravaClick before the base starts a
// new one, then returns to the first page.
void TF_PropriedadeRuralDetalhe::B_NovoClick(QObject *Sender)
{
    if (!readyToSave())
        return;
    {
        const QScopedValueRollback once(m_fieldLeft, true);
        TF_DetailGrid5::B_NovoClick(Sender);
    }
    PageControl1->setCurrentWidget(TabSheet1);
}

void TF_PropriedadeRuralDetalhe::B_SairClick(QObject *Sender)
{
    TF_DetailGrid5::B_SairClick(Sender);
    // Still open (the user kept it): the row's checks tell what is missing.
    if (isVisible() && !NO_Update && MainTable && MainTable->isEditing()) {
        // Posting serves to run the row's checks. The row is put back in edit at once, so the
        // window stays usable.
        MainTable->post();
        MainTable->edit();
    }
}

// Refuses to close while the CEP is filled but unknown. The early returns leave CanClose as the
// caller set it.
void TF_PropriedadeRuralDetalhe::FormCloseQuery(QObject *, bool &CanClose)
{
    // Looking only, nothing is kept: the window may always close.
    if (NO_Update || !MainTable || !MainTable->isActive())
        return;
    // Brings text still in the focused control into the row, so the CEP tested is the one on the
    // screen.
    MainTable->updateRecord();
    const QString cep = MainTable->isEmpty() ? QString()
                                             : MainTable->fieldByName(QStringLiteral("CEP"))->asString();
    // The local tables are asked here whatever webServiceCep says. A hit also overwrites Dados.
    if (cep.trimmed().isEmpty() || ConsultaCepLocal(cep) == 0)
        return;
    Dialogs::error(QStringLiteral("CEP não encontrado!"));
    CanClose = false;
}

void TF_PropriedadeRuralDetalhe::FormClose(QObject *Sender, CloseAction &Action)
{
    // Posted before the base closes the window. If the distance is refused, Abort leaves this
    // method before the base's FormClose runs.
    postPendingDistance();
    TF_DetailGrid5::FormClose(Sender, Action);
}

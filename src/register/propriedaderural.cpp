#include "register/propriedaderural.h"

#include "framework/moduleservices.h"
#include "framework/pesquisaglobal5.h"
#include "framework/speedbutton.h"
#include "platform/app/guard.h"
#include "platform/app/dialogs.h"
#include "platform/app/inputquery.h"
#include "platform/db/changescope.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbgrid.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/registerdata.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

using namespace registerdata;

namespace {

const QString kBlockCaption = QStringLiteral("&Bloquear");
const QString kUnblockCaption = QStringLiteral("&Desbloquear");

// Focus that moves to another window (a message box, a popup) does not leave the field.
bool leavesField(const QFocusEvent *event)
{
    const Qt::FocusReason r = event->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason &&
           r != Qt::MenuBarFocusReason;
}

// Watches the code box for its leave and F3, the events the window handles for it.
class CodeBoxWatcher : public QObject
{
public:
    CodeBoxWatcher(QLineEdit *box, TF_PropriedadeRural *form) : QObject(box), m_form(form)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut &&
            leavesField(static_cast<QFocusEvent *>(event))) {
            guarded([&] { m_form->Edit1Exit(watched); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_F3) {
                guarded([&] { m_form->Edit1KeyDown(watched, key); });
                return true;
            }
        }
        return false;
    }

private:
    TF_PropriedadeRural *m_form;
};

} // namespace

TF_PropriedadeRural::TF_PropriedadeRural(QWidget *parent) : TCF_PropriedadeRural(parent)
{
    B_Novo->OnClick = [this] { B_NovoClick(B_Novo); };
    B_Altera->OnClick = [this] { B_NovoClick(B_Altera); };
    B_Exclui->OnClick = [this] { B_NovoClick(B_Exclui); };
    B_Bloquear->OnClick = [this] { B_BloquearClick(B_Bloquear); };
    B_Geolocalizacao->OnClick = [this] { B_GeolocalizacaoClick(B_Geolocalizacao); };
    connect(Geolocalizacao1, &QAction::triggered, B_Geolocalizacao, &SpeedButton::click);
    SpeedButton12->OnClick = [this] { SpeedButton12Click(SpeedButton12); };
    DBGrid1->OnDblClick = [this](DbGrid *grid) { B_NovoClick(grid); };
    DBGrid1->OnTitleClick = [this](DbGrid *, int column) { DBGrid1TitleClick(column); };
    DBGrid1->OnDrawColumnCell = [this](DbGrid *grid, DbGridCell &cell) {
        DBGrid1DrawColumnCell(grid, cell);
    };
    onSignal(Edit1, &QLineEdit::textChanged, this, &TF_PropriedadeRural::Edit1Change);
    new CodeBoxWatcher(Edit1, this);

    MainTable->AfterInsert = [this](Query *q) { MainTableAfterInsert(q); };
    MainTable->AfterScroll = [this](Query *q) { MainTableAfterScroll(q); };
    MainTable->BeforePost = [this](Query *q) { MainTableBeforePost(q); };
    // Until a rancher is chosen the list is empty.
    MainTable->paramByName(QStringLiteral("ENTIDADE")).setAsNumber(QVariant());
    Q_HistoricoBloqueioPropriedade->AfterInsert = [this](Query *q) {
        Q_HistoricoBloqueioPropriedadeAfterInsert(q);
    };
    Q_HistoricoBloqueioPropriedade->AfterPost = [this](Query *q) {
        Q_HistoricoBloqueioPropriedadeAfterPost(q);
    };

    FormCreate(this);
}

TF_PropriedadeRural::~TF_PropriedadeRural()
{
    FormDestroy(this);
}

void TF_PropriedadeRural::FormCreate(QObject *)
{
    // The report form first: when the module lacks it, nothing of the window is made yet.
    F_RPropriedadeRural = services().propertyReport.make(this).release(); // a child of this
    F_PropriedadeRuralDetalhe = new TF_PropriedadeRuralDetalhe(this);
}

void TF_PropriedadeRural::FormDestroy(QObject *)
{
    // The windows bound to this window's rows go before the rows do.
    delete F_RPropriedadeRural.data();
    delete F_PropriedadeRuralDetalhe.data();
}

void TF_PropriedadeRural::FormShow(QObject *Sender)
{
    TF_EntryGrid5::FormShow(Sender);
    {
        QSqlQuery q = database().run(
            QStringLiteral("select /*PRG#3398*/ mascara_cnpj, mascara_cpf from koval.config_koval"));
        MASK_CNPJ = q.next() ? q.value(0).toString() : QString();
    }
    Q_ConfigKoval->close();
    Q_ConfigKoval->open();
    setRegistrationTitle();
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
    B_Localiza->setEnabled(false);

    Q_Tipo_Entidade->close();
    Q_Tipo_Entidade->paramByName(QStringLiteral("CODIGO_TIPO_ENTIDADE")).setAsNumber(5);
    Q_Tipo_Entidade->open();
    if (!Q_Tipo_Entidade->isEmpty()) {
        const QString role = Q_Tipo_Entidade->fieldByName(QStringLiteral("DESCRICAO"))->asString();
        Label1->setText(role);
        Edit1->setAccessibleName(role);
        if (F_PropriedadeRuralDetalhe)
            F_PropriedadeRuralDetalhe->Label1->setText(role);
    }
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TF_PropriedadeRural::setRegistrationTitle()
{
    QString title = QStringLiteral("Inscrição Produtor");
    const bool configured = Q_ConfigKoval->isActive() && !Q_ConfigKoval->isEmpty();
    const QVariant nomenclatura =
        configured ? Q_ConfigKoval->fieldByName(QStringLiteral("NOMENCLATURA_INSC_PRODUTOR"))->value()
                   : QVariant();
    if (configured &&
        Q_ConfigKoval->fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->asInteger() != 55 &&
        !isNull(nomenclatura)) {
        title = nomenclatura.toString();
    } else if (MainTable->isActive() && !MainTable->isEmpty() &&
               MainTable->fieldByName(QStringLiteral("TIPO_ENTIDADE"))->asString() == u'F' &&
               MainTable->fieldByName(QStringLiteral("POSSUI_CNPJ"))->asInteger() == 1) {
        title = QStringLiteral("Inscrição Estadual");
    }
    DBGrid1->setColumnTitle(1, title);
}

void TF_PropriedadeRural::B_SairClick(QObject *Sender)
{
    TF_EntryGrid5::B_SairClick(Sender);
}

void TF_PropriedadeRural::Edit1Change(QObject *)
{
    Q_Entidade->close();
    B_Localiza->setEnabled(true);
    m_validRancher.clear();
    m_checkedCode.clear();
}

void TF_PropriedadeRural::Edit1KeyDown(QObject *, int Key)
{
    if (Key == Qt::Key_F3)
        SpeedButton12->click();
}

void TF_PropriedadeRural::SpeedButton12Click(QObject *)
{
    Edit1->setFocus(Qt::OtherFocusReason);
    const QVariant code = F_PesquisaGlobal5->Open(
        QStringLiteral(" Select /*PRG# 3397*/ e.codigo_entidade \"Entidade\", e.nome \"Nome\", "
                       "e.CPF_CNPJ \"CPF/CNPJ\"  from koval_ven.v_entidade e, koval_pec.pecuarista p "
                       " where e.id_entidade = p.id_entidade "),
        1, 2, 3, pgWordSearch);
    if (isNull(code))
        return;
    Edit1->setText(code.toString());
    Edit1Exit(Edit1);
}

void TF_PropriedadeRural::Edit1Exit(QObject *)
{
    const QString code = Edit1->text().trimmed();
    if (code.isEmpty() || code == u'0' || code == m_checkedCode)
        return;
    m_checkedCode = code;
    {
        // The command that made the box lose its focus must not locate again, even after a
        // failure here.
        const auto located = qScopeGuard([this] { m_exitLocated = true; });
        B_LocalizaClick(B_Localiza);
    }

    const auto refuse = [this](Dialogs::Kind kind, const QString &message) {
        Dialogs::show(kind, Dialogs::caption(kind), message);
        QTimer::singleShot(0, Edit1, [this] { Edit1->setFocus(Qt::OtherFocusReason); });
        applyRancherCheck();
        throw Abort();
    };
    const bool found = Q_Entidade->isActive() && !Q_Entidade->isEmpty();
    const QVariant entity = found ? Q_Entidade->fieldByName(QStringLiteral("ID_ENTIDADE"))->value()
                                  : QVariant();
    const QVariant role = Q_Tipo_Entidade->isActive() && !Q_Tipo_Entidade->isEmpty()
                              ? Q_Tipo_Entidade->fieldByName(QStringLiteral("ID_TIPO_ENTIDADE"))->value()
                              : QVariant();
    // Bound, not pasted: a code that names no entity is no rancher either.
    const bool rancher =
        found && database()
                     .run(QStringLiteral("SELECT /*PRG# 3397*/ * FROM KOVAL_VEN.RELACIONAMENTO_ENTIDADE "
                                         "WHERE ID_ENTIDADE = :ID_ENTIDADE AND ID_TIPO_ENTIDADE = "
                                         ":ID_TIPO_ENTIDADE"),
                          SqlParams()
                              .number(QStringLiteral("ID_ENTIDADE"), entity)
                              .number(QStringLiteral("ID_TIPO_ENTIDADE"), role))
                     .next();
    if (!rancher)
        refuse(Dialogs::Kind::Information,
               QStringLiteral("O Código selecionado não é um pecuarista valido! "));
    if (EntidadeAtiva(entity.toDouble()) == 0)
        refuse(Dialogs::Kind::Error,
               QStringLiteral("Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar "
                              "o Cadastro de Entidades! "));
    m_validRancher = code;
    applyRancherCheck();
}

void TF_PropriedadeRural::applyRancherCheck()
{
    const bool valid = !m_validRancher.isEmpty() && m_validRancher == Edit1->text().trimmed() &&
                       Q_Entidade->isActive() && !Q_Entidade->isEmpty();
    B_Novo->setEnabled(valid && !NO_Insert);
    Novo1->setEnabled(B_Novo->isEnabled());
}

void TF_PropriedadeRural::B_LocalizaClick(QObject *Sender)
{
    const bool fromCodeBox = Edit1->hasFocus();
    m_exitLocated = false;
    // Leaving the code box runs its checks, which locate the rancher themselves.
    TF_EntryGrid5::B_LocalizaClick(Sender);
    if (fromCodeBox && m_exitLocated) {
        m_exitLocated = false;
        return;
    }
    const QString text = Edit1->text().trimmed();
    bool ok = false;
    const qlonglong code = text.toLongLong(&ok);
    if (!ok)
        throw Error(text.isEmpty() ? QStringLiteral("Informe o código do pecuarista.")
                                   : QStringLiteral("\"%1\" não é um código de pecuarista válido: "
                                                    "informe somente números.")
                                         .arg(text));
    BusyCursor wait;
    Q_Entidade->close();
    Q_Entidade->paramByName(QStringLiteral("ENTIDADE")).setAsNumber(code);
    Q_Entidade->open();
    MainTable->close();
    MainTable->paramByName(QStringLiteral("ENTIDADE"))
        .setAsNumber(Q_Entidade->isEmpty()
                         ? QVariant(0)
                         : Q_Entidade->fieldByName(QStringLiteral("ID_ENTIDADE"))->value());
    MainTable->open();
    setRegistrationTitle();
}

void TF_PropriedadeRural::B_NovoClick(QObject *Sender)
{
    // The code box's checks run before the command, and may refuse the rancher.
    if (QWidget *w = focusWidget())
        w->clearFocus();
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::error(QStringLiteral("É necessário selecionar o Pecuarista !"));
        return;
    }
    if (Sender == B_Novo) {
        if (!B_Novo->isEnabled())
            return; // refused just now, with its message
        if (!Q_Entidade->isActive() || Q_Entidade->isEmpty() ||
            m_validRancher != Edit1->text().trimmed()) {
            Dialogs::error(QStringLiteral("É necessário selecionar o Pecuarista !"));
            return;
        }
        F_PropriedadeRuralDetalhe->NovoRegistro(MainTable);
        return;
    }
    // Changing or deleting needs a property to act on.
    if (!MainTable->isActive() || MainTable->isEmpty())
        return;
    if (Sender == B_Exclui)
        F_PropriedadeRuralDetalhe->ExcluiRegistro(MainTable, true, 0);
    else
        F_PropriedadeRuralDetalhe->AlteraRegistro(MainTable);
}

void TF_PropriedadeRural::MainTableAfterOpen(Query *DataSet)
{
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    DataSet->fieldByName(QStringLiteral("ALIQUOTA_FUNRURAL"))->setDisplayFormat(QStringLiteral("##,###,##0.00"));
    DataSet->fieldByName(QStringLiteral("CEP"))->setEditMask(QStringLiteral("99999\\-999;1;_"));
    DataSet->fieldByName(QStringLiteral("AREA_PROPRIEDADE"))->setDisplayFormat(QStringLiteral("##,###,##0.000"));
    DataSet->fieldByName(QStringLiteral("CNPJ_PROPRIEDADE"))->setEditMask(MASK_CNPJ);
    applyRancherCheck();
}

void TF_PropriedadeRural::MainTableAfterPost(Query *DataSet)
{
    TF_EntryGrid5::MainTableAfterPost(DataSet);
    applyRancherCheck();
}

void TF_PropriedadeRural::MainTableAfterDelete(Query *DataSet)
{
    TF_EntryGrid5::MainTableAfterDelete(DataSet);
    applyRancherCheck();
}

void TF_PropriedadeRural::MainTableAfterScroll(Query *DataSet)
{
    const bool hasRow = DataSet->isActive() && !DataSet->isEmpty();
    const bool blocked =
        hasRow && DataSet->fieldByName(QStringLiteral("Situacao_Bloqueio"))->asString() == u'B';
    B_Bloquear->setCaption(blocked ? kUnblockCaption : kBlockCaption);
    Q_HistoricoBloqueioPropriedade->close();
    Q_HistoricoBloqueioPropriedade->paramByName(QStringLiteral("id_propriedade_rural"))
        .setAsNumber(hasRow ? DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value()
                            : QVariant(0));
    Q_HistoricoBloqueioPropriedade->open();
}

void TF_PropriedadeRural::MainTableAfterInsert(Query *DataSet)
{
    DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))
        ->setValue(ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_PROPRIEDADE_RURAL")));
    DataSet->fieldByName(QStringLiteral("Entidade"))
        ->setValue(Q_Entidade->isActive() && !Q_Entidade->isEmpty()
                       ? Q_Entidade->fieldByName(QStringLiteral("ID_ENTIDADE"))->value()
                       : QVariant());
    DataSet->fieldByName(QStringLiteral("HABILITADO_UE"))->setValue(0);
    DataSet->fieldByName(QStringLiteral("TIPO_ESTABELECIMENTO"))->setValue(QStringLiteral("C"));
    DataSet->fieldByName(QStringLiteral("CRIACAO_ALIMENTACAO"))->setValue(QStringLiteral("I"));
    DataSet->fieldByName(QStringLiteral("TIPOS_ROCADA"))->setValue(QStringLiteral("M"));
    DataSet->fieldByName(QStringLiteral("DESTINO_ANIMAL_MORTO"))->setValue(QStringLiteral("C"));
    for (const char *name :
         {"CURRAL_APARTACAO", "EMBARCADOURO", "CONCHOS", "INSUMOS", "SILOS", "MAQUINAS_EQUIPAMENTO",
          "DEJETOS", "SUINOCULTURA", "BRETE_CONTENTACAO", "INSTALACAO_CONFINAMENTO", "BALANCA",
          "FARMACIA_VETERINARIA", "FABRICA_RACAO", "ESCRITORIO", "COLETORES_LIXO", "AVICULTURA",
          "PECUARIA_CRIA", "PECUARIA_RECRIA", "PECUARIA_ENGORDA", "PECUARIA_LEITE"})
        DataSet->fieldByName(QString::fromLatin1(name))->setValue(0);
}

void TF_PropriedadeRural::focusOnGeneralPage(QWidget *control)
{
    TF_PropriedadeRuralDetalhe *detail = F_PropriedadeRuralDetalhe;
    if (!detail || !detail->isVisible())
        return;
    detail->PageControl1->setCurrentWidget(detail->TabSheet1);
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

void TF_PropriedadeRural::refuse(const QString &message, QWidget *control)
{
    Dialogs::error(message);
    focusOnGeneralPage(control);
    throw Abort();
}

void TF_PropriedadeRural::MainTableBeforePost(Query *DataSet)
{
    TF_PropriedadeRuralDetalhe *detail = F_PropriedadeRuralDetalhe;
    const bool shown = detail && detail->isVisible();
    if (shown && detail->DBEdit3->text().size() > 60)
        refuse(QStringLiteral("É necessário informar o Endereço com no máximo 60 caracteres !"),
               detail->DBEdit3);

    Field *ie = DataSet->fieldByName(QStringLiteral("Inscrição Produtor"));
    const bool brazil = Q_ConfigKoval->isActive() && !Q_ConfigKoval->isEmpty() &&
                        Q_ConfigKoval->fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->asInteger() == 55;
    if (brazil) {
        const bool changed = DataSet->state() == DataSetState::Insert ||
                             ie->asString() != ie->textOf(ie->oldValue());
        if (changed &&
            ValidaInscricaoEstadual(ie->asString(),
                                    DataSet->fieldByName(QStringLiteral("UF"))->asString()) == 1) {
            Dialogs::show(Dialogs::Kind::Error, QStringLiteral("Atenção"),
                          QStringLiteral("Inscrição Estadual Inválida!"));
            focusOnGeneralPage(shown ? detail->DBEdit1 : nullptr);
            throw Abort();
        }
        if (!ValidaTotalDigitosIE(ie->asString().trimmed()))
            refuse(QStringLiteral("É necessário informar a Inscição Estadual com no máximo 14 números !"),
                   shown ? detail->DBEdit1 : nullptr);
    }

    const QString cnpj = DataSet->fieldByName(QStringLiteral("CNPJ_PROPRIEDADE"))->asString().trimmed();
    if (!cnpj.isEmpty() && !ValidaCNPJ(cnpj)) {
        focusOnGeneralPage(shown ? detail->edtCNPJProdutor : nullptr);
        throw Abort();
    }
    if (DataSet->fieldByName(QStringLiteral("Bairro"))->asString().trimmed().isEmpty())
        refuse(QStringLiteral("É necessário informar o bairro da propriedade Rural! Caso não tenha, "
                              "preencha como \"Sem Bairro\"!"),
               shown ? detail->DBEdit8 : nullptr);
    Field *aliquota = DataSet->fieldByName(QStringLiteral("ALIQUOTA_FUNRURAL"));
    if (aliquota->isNull())
        refuse(QStringLiteral("É necessário informar o campo Alíquota DESCONTO da propriedade rural "
                              "na aba \"Dados Gerais\"!"),
               shown ? detail->DBEdit4 : nullptr);
    if (!(aliquota->asFloat() > 0))
        refuse(QStringLiteral("O campo Alíquota DESCONTO da propriedade rural deve ser maior que 0. "
                              "Aba \"Dados Gerais\"!"),
               shown ? detail->DBEdit4 : nullptr);
    const QString registration = ie->asString().trimmed();
    if (DataSet->state() == DataSetState::Insert && registration != QLatin1String("ISENTO") &&
        VerificaIEPecuarista(DataSet->fieldByName(QStringLiteral("Entidade"))->asFloat(), registration))
        refuse(QStringLiteral("Não é permitido inserir a Propriedade Rural ") +
                   DataSet->fieldByName(QStringLiteral("Nome"))->asString() +
                   QStringLiteral(" Inscrição Produtor ") + ie->asString() +
                   QStringLiteral(" já esta em uso!"),
               shown ? detail->DBEdit1 : nullptr);
}

bool TF_PropriedadeRural::ValidaTotalDigitosIE(const QString &IE)
{
    QString s = IE;
    for (const char *c : {"/", "-", " ", "P", "."})
        s = SubstituiTexto(s, QString::fromLatin1(c), QString());
    return s.size() < 15;
}

bool TF_PropriedadeRural::ValidaCNPJ(const QString &CNPJ)
{
    const QVariant validar = ValorConfig(QStringLiteral("VALIDAR_CNPJ_CPF"));
    if (isNull(validar) || validar.toInt() != 1)
        return true;
    const QVariant valido =
        database().scalar(QStringLiteral("select /*PRG#3397*/ koval_mat.cnpj(:cnpj) \"valido\" from dual"),
                          SqlParams().text(QStringLiteral("cnpj"), CNPJ));
    if (valido.toString() == u'N' || CNPJ == QLatin1String("99.999.999/9999-99")) {
        Dialogs::information(QStringLiteral("CNPJ inválido! "));
        return false;
    }
    return true;
}

bool TF_PropriedadeRural::VerificaIEPecuarista(double Pecuarista, const QString &IE)
{
    const QVariant n = database().scalar(
        QStringLiteral(" SELECT COUNT(1) QTD_IE    FROM KOVAL_PEC.PROPRIEDADE_RURAL                 "
                       "     WHERE ID_ENTIDADE              = :ID_ENTIDADE            AND "
                       "TRIM(INSCRICAO_PRODUTOR) = :INSCRICAO_PRODUTOR "),
        SqlParams()
            .number(QStringLiteral("ID_ENTIDADE"), Pecuarista)
            .text(QStringLiteral("INSCRICAO_PRODUTOR"), IE.trimmed()));
    return n.toLongLong() > 0;
}

void TF_PropriedadeRural::B_BloquearClick(QObject *)
{
    if (!MainTable->isActive() || MainTable->isEmpty())
        return;
    Q_Permissao->close();
    Q_Permissao->open();
    if (Q_Permissao->isEmpty() ||
        Q_Permissao->fieldByName(QStringLiteral("PERMITE_BLOQUEAR_PROPRIEDADE"))->asInteger() == 0) {
        Dialogs::show(Dialogs::Kind::Warning, QStringLiteral("Atenção"),
                      QStringLiteral("Atenção! Você não tem permissão para Bloquear/Desbloquear "
                                     "Propriedade Rural."));
        return;
    }
    // Nothing is written for a property that another user changed since the list showed it:
    // the button then follows it as it is now. Read here, the list's rest never comes after
    // our own block, which would look like another user's change to the edit below.
    MainTable->readRestBeforeChange();
    QString motivo;
    if (!InputQuery(QStringLiteral("Motivo"), QStringLiteral("Motivo: "), motivo, this))
        return;

    Query *history = Q_HistoricoBloqueioPropriedade;
    const QVariant key = MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value();
    if (!history->isActive()) {
        history->paramByName(QStringLiteral("id_propriedade_rural")).setAsNumber(key);
        history->open();
    }
    history->append();
    history->fieldByName(QStringLiteral("TIPO"))
        ->setValue(B_Bloquear->caption() == kBlockCaption ? QStringLiteral("B")
                                                          : QStringLiteral("D"));
    history->fieldByName(QStringLiteral("MOTIVO"))->setValue(motivo);
    history->post();
    // The rows as stored (with their user), newest first.
    history->close();
    history->open();

    Q_VerificaBloqueio->close();
    Q_VerificaBloqueio->paramByName(QStringLiteral("id_propriedade_rural")).setAsNumber(key);
    Q_VerificaBloqueio->open();
    const QString tipo = Q_VerificaBloqueio->isEmpty()
                             ? QString()
                             : Q_VerificaBloqueio->fieldByName(QStringLiteral("TIPO"))->asString();
    B_Bloquear->setCaption(tipo == u'B' ? kUnblockCaption : kBlockCaption);

    // The status is computed from the history just written, not a column of the property: the
    // row takes it as stored, so no change of the property is pending for it (the detail window
    // would ask about it, and dropping that change would draw the row as unblocked), and the
    // row's own checks have nothing to refuse.
    MainTable->takeStoredValues(
        {{MainTable->fieldByName(QStringLiteral("Situacao_Bloqueio")), QVariant(tipo)}});
}

void TF_PropriedadeRural::Q_HistoricoBloqueioPropriedadeAfterInsert(Query *DataSet)
{
    DataSet->fieldByName(QStringLiteral("SEQUENCIAL_HISTORICO_BLOQUEIO"))
        ->setValue(ProximoSequencial(QStringLiteral("KOVAL_PEC.SQ_HIST_BLOQUEIO_PROPRIEDADE")));
    DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))
        ->setValue(MainTable->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value());
    DataSet->fieldByName(QStringLiteral("DATA"))->setValue(QDateTime::currentDateTime());
}

void TF_PropriedadeRural::Q_HistoricoBloqueioPropriedadeAfterPost(Query *DataSet)
{
    for (int attempt = 1;; ++attempt) {
        {
            // Nothing written stays nowhere: a failure drops the row and the list shows what
            // is stored.
            ChangeScope change(*DataSet, OnFailure::CancelAndReread);
            try {
                change.commit();
                return;
            } catch (const DatabaseError &e) {
                // The history keeps one row per property and moment: when another user's row
                // took this moment, ours goes just after the newest stored one, and both stay.
                const bool momentTaken = e.sqlState() == QLatin1String("23505") && attempt < 5 &&
                                         change.startedTransaction();
                if (!momentTaken)
                    throw;
                change.setRecovery(OnFailure::KeepEditing);
            }
        }
        Field *data = DataSet->fieldByName(QStringLiteral("DATA"));
        const QDateTime newest =
            database()
                .scalar(QStringLiteral("SELECT MAX(DATA) FROM KOVAL_PEC.HISTORICO_BLOQUEIO_PROPRIEDADE "
                                       "WHERE ID_PROPRIEDADE_RURAL = :ID"),
                        SqlParams().number(
                            QStringLiteral("ID"),
                            DataSet->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->value()))
                .toDateTime();
        const QDateTime next = qMax(data->value().toDateTime(), newest).addMSecs(1);
        const Query::Event afterPost = std::exchange(DataSet->AfterPost, Query::Event());
        const auto restore = qScopeGuard([&] { DataSet->AfterPost = afterPost; });
        data->setValue(next);
        DataSet->post();
    }
}

void TF_PropriedadeRural::DBGrid1TitleClick(int Column)
{
    CliqueTitulo(DBGrid1, Column);
}

void TF_PropriedadeRural::DBGrid1DrawColumnCell(DbGrid *, DbGridCell &Cell)
{
    if (!MainTable->isActive() || MainTable->isEmpty())
        return;
    if (Cell.selected && Cell.gridFocused) {
        Cell.textColor = Qt::white;
        return;
    }
    const bool blocked =
        MainTable->fieldByName(QStringLiteral("Situacao_Bloqueio"))->asString() == u'B';
    Cell.textColor = blocked ? QColor(Qt::red) : QColor(Qt::black);
}

void TF_PropriedadeRural::B_PrintClick(QObject *Sender)
{
    TF_EntryGrid5::B_PrintClick(Sender);
    F_RPropriedadeRural->show();
    F_RPropriedadeRural->raise();
    F_RPropriedadeRural->activateWindow();
}

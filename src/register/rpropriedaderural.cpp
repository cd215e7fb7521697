/*
 * Builds the parameter window of the rural property report and runs the report from it. The base
 * class lays out the fields and the level choices; the derived class connects them to the search,
 * the name lookup and the printing. A code typed by hand or picked in the search ends in
 * showRancher, which rewrites it in grouped form and shows the rancher's name. The range is kept
 * only as the text of the two fields, and printing reads it back from there, reopens the query and
 * then hands the report of the chosen level to the preview or the printer.
 */
#include "register/rpropriedaderural.h"

#include "framework/pesquisaglobal5.h"
#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/displayformat.h"
#include "platform/error.h"
#include "platform/ui/busycursor.h"
#include "session/datamodule.h"
#include "session/routines.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shown beside a field whose code is 0. RanchersSql spells the same words for its own row 0, so
// both texts change together.
const QString kAllRanchers = QStringLiteral("< Todos >");

// Ranchers are the entities with a rancher row; code 0 stands for every rancher.
const QString RanchersSql =
    QStringLiteral("select 0 \"Entidade\", '< Todos >' \"Nome\" from dual\n"
                   "union all\n"
                   "select e.codigo_entidade \"Entidade\", e.nome \"Nome\"\n"
                   "  from koval_ven.entidade e, koval_pec.pecuarista p\n"
                   " where e.id_entidade = p.id_entidade");

// A whole rancher code: digits, shown with the thousands separator once left.
QLineEdit *codeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The dot is accepted beside the digits so that a grouped code such as 1.234 can be typed. At
    // most 15 characters fit, which keeps the number well inside a qint64.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), edit));
    edit->setText(QStringLiteral("0"));
    edit->setFixedWidth(96);
    return edit;
}

qint64 codeOf(const QLineEdit *edit)
{
    QString digits = edit->text();
    // toLongLong takes no group separators, so they go first: with a dot as the separator, "1.234"
    // becomes "1234" and gives 1234.
    digits.remove(fmt::moduleLocale().groupSeparator());
    return digits.toLongLong(); // empty is 0
}

QLabel *nameLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(kAllRanchers, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(260);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #1f3a68;"));
    return label;
}

SpeedButton *searchButton(QWidget *parent, const char *name)
{
    auto *b = new SpeedButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setHint(QStringLiteral("Pesquisa Pecuaristas"));
    return b;
}

// F3 in `edit` runs `action`.
void onF3(QLineEdit *edit, std::function<void()> action)
{
    auto *a = new QAction(edit);
    a->setShortcut(QKeySequence(Qt::Key_F3));
    // The shortcut answers only while its own field has the focus, which lets both fields use F3
    // without becoming ambiguous.
    a->setShortcutContext(Qt::WidgetShortcut);
    edit->addAction(a);
    // The connection holds its own copy of the action, and with the field as context object it
    // ends when the field is destroyed.
    QObject::connect(a, &QAction::triggered, edit, [action] { guarded(action); });
}

} // namespace

TCF_RPropriedadeRural::TCF_RPropriedadeRural(QWidget *parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RPropriedadeRural"));
    setWindowTitle(QStringLiteral("Relação de Propriedades Rurais"));

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    edtPecuaristaInicial = codeEdit(body, "edtPecuaristaInicial");
    b_PecuaristaInicial = searchButton(body, "b_PecuaristaInicial");
    lbpecuaristaInicial = nameLabel(body, "lbpecuaristaInicial");
    Label1 = new QLabel(QStringLiteral("Pecuarista Inicial"), body);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(edtPecuaristaInicial);

    edtPecuaristaFinal = codeEdit(body, "edtPecuaristaFinal");
    b_PecuaristaFinal = searchButton(body, "b_PecuaristaFinal");
    lbpecuaristafinal = nameLabel(body, "lbpecuaristafinal");
    Label2 = new QLabel(QStringLiteral("Pecuarista Final"), body);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(edtPecuaristaFinal);

    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtPecuaristaInicial, 0, 1);
    grid->addWidget(b_PecuaristaInicial, 0, 2);
    grid->addWidget(lbpecuaristaInicial, 0, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtPecuaristaFinal, 1, 1);
    grid->addWidget(b_PecuaristaFinal, 1, 2);
    grid->addWidget(lbpecuaristafinal, 1, 3);
    // The name column takes the spare width, so long rancher names gain from a wider window while
    // the code fields stay fixed.
    grid->setColumnStretch(3, 1);

    rgImprimir = new QGroupBox(QStringLiteral("Imprimir"), body);
    rgImprimir->setObjectName(QStringLiteral("rgImprimir"));
    auto *choices = new QVBoxLayout(rgImprimir);
    rgImprimirItems = new QButtonGroup(rgImprimir);
    const QStringList captions{QStringLiteral("Dados Gerais"),
                               QStringLiteral("Dados Gerais e Complementares"),
                               QStringLiteral("Todas as Informações")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), rgImprimir);
        b->setObjectName(QStringLiteral("rgImprimir%1").arg(i + 1));
        choices->addWidget(b);
        // The ids run from 1 to 3 and are cast straight to propertyreport::Level, so the captions
        // must stay in the order of that enum.
        rgImprimirItems->addButton(b, i + 1);
    }
    rgImprimirItems->button(1)->setChecked(true);
    grid->addWidget(rgImprimir, 2, 0, 1, 4);
    grid->setRowStretch(3, 1); // a taller window keeps its fields under the toolbar
    mainLayout()->addWidget(body);

    // Tab leads from the first code to the last one and then to the level choices.
    setTabOrder(edtPecuaristaInicial, edtPecuaristaFinal);
    setTabOrder(edtPecuaristaFinal, rgImprimirItems->button(1));
    setInitialControl(edtPecuaristaInicial);
    resize(560, 250);
}

void TCF_RPropriedadeRural::retranslate()
{
    TF_Print_Form5::retranslate();
    setWindowTitle(QStringLiteral("Relação de Propriedades Rurais"));
}

TF_RPropriedadeRural::TF_RPropriedadeRural(QWidget *parent)
    : TCF_RPropriedadeRural(parent),
      m_reports(std::make_unique<PropertyReports>(DataModule_Library ? DataModule_Library->Database1
                                                                     : nullptr))
{
    // The base window has a report to refer to before the first printing. The reports are held by
    // m_reports, so the pointer is good only as long as that object lives; B_ImprimirClick moves
    // it to the chosen level.
    ppRelatorio = &reportFor(propertyreport::GeneralData);
    b_PecuaristaInicial->OnClick = [this] { b_PecuaristaInicialClick(b_PecuaristaInicial); };
    b_PecuaristaFinal->OnClick = [this] { b_PecuaristaFinalClick(b_PecuaristaFinal); };
    onF3(edtPecuaristaInicial, [this] { b_PecuaristaInicialClick(edtPecuaristaInicial); });
    onF3(edtPecuaristaFinal, [this] { b_PecuaristaFinalClick(edtPecuaristaFinal); });
    setLeaveCheck(edtPecuaristaInicial,
                  [this](QWidget *sender) { edtPecuaristaInicialExit(sender); });
    setLeaveCheck(edtPecuaristaFinal, [this](QWidget *sender) { edtPecuaristaFinalExit(sender); });
}

TF_RPropriedadeRural::~TF_RPropriedadeRural() = default;

qint64 TF_RPropriedadeRural::firstRancher() const
{
    return codeOf(edtPecuaristaInicial);
}

qint64 TF_RPropriedadeRural::lastRancher() const
{
    return codeOf(edtPecuaristaFinal);
}

int TF_RPropriedadeRural::level() const
{
    // checkedId is -1 when no button is checked; qMax turns that into 1, so the result is a valid
    // Level for reportFor.
    return qMax(1, rgImprimirItems->checkedId());
}

void TF_RPropriedadeRural::searchRancher(QLineEdit *edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    const QVariant code = F_PesquisaGlobal5->Open(RanchersSql, 1, 2, 3, pgWordSearch);
    // A null result leaves the field and the name beside it as they were.
    if (code.isNull())
        return;
    // Setting the text does not look up the name, so the field's exit handler is called here, just
    // as if the user had typed the code and left.
    edit->setText(code.toString());
    if (edit == edtPecuaristaInicial)
        edtPecuaristaInicialExit(edit);
    else
        edtPecuaristaFinalExit(edit);
}

void TF_RPropriedadeRural::b_PecuaristaInicialClick(QObject *)
{
    searchRancher(edtPecuaristaInicial);
}

void TF_RPropriedadeRural::b_PecuaristaFinalClick(QObject *)
{
    searchRancher(edtPecuaristaFinal);
}

void TF_RPropriedadeRural::showRancher(QLineEdit *edit, QLabel *label)
{
    const qint64 code = codeOf(edit);
    // Writing the parsed number back gives one form for every input: empty text becomes 0, 007
    // becomes 7 and 1234 gains its separator.
    edit->setText(fmt::moduleLocale().toString(code));
    if (code == 0) {
        label->setText(kAllRanchers);
        return;
    }
    // The key is passed as plain digits, without the grouping now shown in the field. The empty
    // condition leaves the code as the sole criterion.
    const QVariant nome =
        BuscaCampo(QStringLiteral("KOVAL_VEN.ENTIDADE"), QStringLiteral("NOME"),
                   QStringLiteral("CODIGO_ENTIDADE"), QString(), QString::number(code));
    if (nome.isNull()) {
        Dialogs::show(Dialogs::Kind::Warning, QStringLiteral("Registro não encontrado."),
                      QStringLiteral("Pecuarista não encontrado."));
        // The user is put back in the field to correct the code. The exception then ends the
        // handler, so the label keeps the name it had before.
        edit->setFocus(Qt::OtherFocusReason);
        throw Abort();
    }
    label->setText(nome.toString());
}

void TF_RPropriedadeRural::edtPecuaristaInicialExit(QObject *)
{
    showRancher(edtPecuaristaInicial, lbpecuaristaInicial);
}

void TF_RPropriedadeRural::edtPecuaristaFinalExit(QObject *)
{
    showRancher(edtPecuaristaFinal, lbpecuaristafinal);
}

void TF_RPropriedadeRural::B_ImprimirClick(QObject *Sender)
{
    const qint64 inicial = firstRancher();
    const qint64 final = lastRancher();
    // A final code of 0 lifts the upper limit only when the lower one is lifted too.
    if (final < inicial) {
        // Codes 10 to 5 are refused, and so are 10 to 0; 0 to 50 and 0 to 0 go through.
        Dialogs::show(Dialogs::Kind::Warning, QStringLiteral("Intervalo inválido."),
                      QStringLiteral("O código do pecuarista inicial não pode ser maior que o "
                                     "final."));
        return;
    }
    {
        // The inner block ends the busy cursor once the query is open, before the preview or the
        // printer takes over.
        BusyCursor busy;
        // The query takes doubles, which hold whole numbers of up to 15 digits exactly, so no code
        // that fits the fields is rounded.
        m_reports->open(double(inicial), double(final));
    }
    report::Report &r = reportFor(level());
    ppRelatorio = &r;
    // Both report buttons forward their click here with themselves as sender. Anything other than
    // the preview button prints.
    if (Sender == B_Visualiza)
        Preview(Sender, &r);
    else
        Print(&r);
}

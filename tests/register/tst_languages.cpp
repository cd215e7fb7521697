/*
 * Drives the module's windows, message boxes and grids in Portuguese, Spanish and English and
 * compares the texts a user would read. Each test starts with a freshly loaded module, writes the
 * language into the host's session table and hands the host's connection to the module, which then
 * switches its windows. Modal dialogs block the code that opens them, so their answers are lined
 * up before the click that brings them up. Errors raised meanwhile are collected in one list,
 * which several tests require to be empty at the end.
 */
#include "registerfixture.h"
#include "errors/inconsistencia.h"
#include "errors/tf_erro.h"
#include "framework/detailgrid2.h"
#include "framework/detailgrid5.h"
#include "framework/entrygrid2.h"
#include "framework/entrygrid5.h"
#include "framework/filtroglobal.h"
#include "framework/filtroglobal2.h"
#include "framework/globalform.h"
#include "framework/pesquisaglobal.h"
#include "framework/pesquisaglobal2.h"
#include "framework/pesquisaglobal5.h"
#include "framework/pesquisaglobal5report.h"
#include "framework/preview.h"
#include "framework/printform5.h"
#include "framework/relatorioexportar.h"
#include "framework/speedbutton.h"
#include "host/module.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/app/settings.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/gridlocalizer.h"
#include "platform/ui/gridview.h"
#include "postalcode/tf_cep.h"
#include "postalcode/tf_cepcadastro.h"
#include "postalcode/tf_cepcadastrodetalhe.h"
#include "register/prioridademonitoramento.h"
#include "register/propriedaderural.h"
#include "register/propriedaderuraldetalhe.h"
#include "register/rpropriedaderural.h"
#include "session/datamodule.h"
#include "modal.h"
#include "platform/ui/dbnavigator.h"
#include "platform/ui/progress.h"
#include "testdatabase.h"
#include "widgettest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMetaEnum>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// A browse window as a register builds one, over a one-row statement.
class Browse5 : public TF_EntryGrid5
{
public:
    // The base already has a MainTable here, so a statement is enough; Browse2 has to bring its
    // own query.
    Browse5() { MainTable->setSql({QStringLiteral("select 1 as \"Código\" from dual")}); }
};

class Browse2 : public TF_EntryGrid2
{
public:
    Browse2()
    {
        // The form is the query's owner, so the query goes with the window. MainTable is set in
        // the constructor because the base has to find it when the window is shown.
        auto *rows = new Query(this, DataModule_Library->Database1);
        rows->setSql({QStringLiteral("select 1 as \"Código\" from dual")});
        MainTable = rows;
    }
};

using Factory = std::function<QWidget *()>;

// The keys are the row names of windows_data(), which is how windows() finds the maker of its
// window. The table holds functions, not windows: nothing is built until one is called, after the
// data module exists, and the caller owns the result.
const QHash<QString, Factory> &factories()
{
    static const QHash<QString, Factory> all{
        {"TF_EntryGrid5", [] { return new Browse5; }},
        {"TF_EntryGrid2", [] { return new Browse2; }},
        {"TF_DetailGrid5", [] { return new TF_DetailGrid5; }},
        {"TF_DetailGrid2", [] { return new TF_DetailGrid2; }},
        {"TF_Single_Form5", [] { return new TF_Single_Form5; }},
        {"TF_Consult_Form5", [] { return new TF_Consult_Form5; }},
        {"TF_PesquisaGlobal",
         [] {
             auto *d = new TF_PesquisaGlobal;
             // This search dialog gets its database and statement from whoever opens it, so the
             // maker plays that part.
             d->Query->setDatabase(DataModule_Library->Database1);
             d->Query->setSql({QStringLiteral("select 1 as \"Código\" from dual")});
             return d;
         }},
        {"TF_PesquisaGlobal2", [] { return new TF_PesquisaGlobal2; }},
        {"TF_PesquisaGlobal5", [] { return new TF_PesquisaGlobal5; }},
        {"TF_PesquisaGlobal5Report", [] { return new TF_PesquisaGlobal5Report; }},
        {"TF_FiltroGlobal", [] { return new TF_FiltroGlobal; }},
        {"TF_FiltroGlobal2", [] { return new TF_FiltroGlobal2; }},
        {"TF_Erro", [] { return new TF_Erro; }},
        {"TF_ProcessarContabilizacaoInconsistencia",
         [] { return new TF_ProcessarContabilizacaoInconsistencia; }},
        {"TF_Print_Form5", [] { return new TF_Print_Form5; }},
        {"TF_Preview", [] { return new TF_Preview; }},
        {"TF_RelatorioExportar", [] { return new TF_RelatorioExportar; }},
        {"TF_RPropriedadeRural", [] { return new TF_RPropriedadeRural; }},
        {"TF_OrdemCompraDetalhePrioridadeMonitoramento",
         [] { return new TF_OrdemCompraDetalhePrioridadeMonitoramento; }},
        {"TF_CEP", [] { return new TF_CEP; }},
        {"TF_CepCadastro", [] { return new TF_CepCadastro; }},
        {"TF_CepCadastroDetalhe", [] { return new TF_CepCadastroDetalhe(nullptr); }},
    };
    return all;
}

// What the user reads of a component: "name" is its caption (button, menu item, label, group,
// tab page 0 of a page control), "name?" its hint, "#title" the window's title.
QString shown(QWidget *window, const QString &probe)
{
    if (probe == QLatin1String("#title"))
        return window->windowTitle();
    // The question mark is cut off before the search: "B_Novo?" looks up B_Novo and returns its
    // hint.
    const bool hint = probe.endsWith(u'?');
    const QString name = hint ? probe.chopped(1) : probe;
    QObject *o = window->findChild<QObject *>(name);
    // A missing component gives a marker text instead of stopping, so the failed comparison shows
    // which name was not found next to the texts that were.
    if (!o)
        return QStringLiteral("<no %1>").arg(name);
    // Actions come first because a QAction is not a widget, and the cast below would give null for
    // it.
    if (auto *a = qobject_cast<QAction *>(o))
        return hint ? a->toolTip() : a->text();
    auto *w = qobject_cast<QWidget *>(o);
    if (hint)
        return w->toolTip();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *t = qobject_cast<QTabWidget *>(w))
        return t->tabText(0);
    // A widget of another kind also gives a marker, so a probe on it cannot pass as an empty
    // caption.
    return QStringLiteral("<%1 has no text>").arg(name);
}

// Keeps the order of the probes; the expected lists are compared with it position by position.
QStringList shownAll(QWidget *window, const QStringList &probes)
{
    QStringList out;
    for (const QString &p : probes)
        out << shown(window, p);
    return out;
}

// Portuguese of the framework's own texts and of Qt's dialogs: none of it may show in a dialog
// once the host chose Spanish (2) or English (3). Words that are Spanish as well count only for
// English.
QStringList portugueseWords(const QString &language)
{
    // Matching is by whole word and by case, so a word that dialogs write both ways, such as
    // Arquivo and arquivo, is listed twice.
    QStringList words{"Aguarde",  "Salvar",    "Planilhas", "Excluir",     "Nenhuma",
                      "impressora", "Impressora", "Gerando",  "Imprimindo",
                      "salvo",    "Sim",       "Não",       "Atenção",     "Confirmação",
                      "Informação", "Arquivo", "arquivo",   "Arquivos",    "Pasta",
                      "pasta",    "Voltar",    "Avançar",   "Nome",        "Opções",
                      "Cópias",   "Fechar",    "Localizar"};
    // Words Spanish writes the same way count only against English.
    if (language == QLatin1String("3"))
        words << "Exportando" << "Cancelar" << "Documentos" << "Imprimir" << "Erro" << "Propriedades"
              << "Páginas" << "Tipo" << "Aviso";
    return words;
}

// What a dialog says: its title, and the texts and hints of its visible controls.
QStringList textsOf(QWidget *dialog)
{
    QStringList out{dialog->windowTitle()};
    const auto children = dialog->findChildren<QWidget *>();
    for (QWidget *c : children) {
        // Asks whether the control would show along with the dialog, not whether it is on screen
        // already, so the answer does not depend on how far the showing has come. Controls a
        // dialog keeps hidden are not read by the user and do not count.
        if (!c->isVisibleTo(dialog))
            continue;
        out << c->toolTip();
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            out << b->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            out << l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            out << g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(c))
            out << e->placeholderText();
        // Every entry counts, not only the current one, since the user reads them on opening the
        // list. The same goes for the tabs below.
        if (auto *combo = qobject_cast<QComboBox *>(c))
            for (int i = 0; i < combo->count(); ++i)
                out << combo->itemText(i);
        if (auto *tabs = qobject_cast<QTabBar *>(c))
            for (int i = 0; i < tabs->count(); ++i)
                out << tabs->tabText(i);
    }
    // Many controls have no hint or text; the blanks would only swell the list.
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// The dialogs a user meets on the way (reason, progress, file, print and message boxes), each
// with what it says the moment it shows; the reason and progress dialogs are kept as pictures.
class DialogWatch : public QObject
{
public:
    explicit DialogWatch(const QString &pictures) : m_pictures(pictures)
    {
        // A filter on the application sees the events of all its objects, so dialogs created deep
        // inside the module are caught without a pointer to them. The destructor takes it off
        // again, so the watch covers just the scope it is declared in.
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    struct Seen
    {
        QString kind;
        QStringList texts;
    };
    // In the order shown, with repeats: a dialog that opens twice is listed twice.
    QList<Seen> seen;

    QStringList kinds() const
    {
        QStringList out;
        for (const Seen &s : seen)
            out << s.kind;
        return out;
    }

protected:
    // Only looks on: each path returns false, so the event goes on to the dialog as usual. The
    // texts are those set before the Show event; anything changed later is not seen.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // Child widgets get Show events too; only top-level windows can be dialogs.
        if (!w->isWindow())
            return false;
        // The kind is a label the test can compare. File dialogs add their object name, as in
        // "file SaveDialogPdf", and message boxes the name of their icon, as in "message
        // Question". Windows of other types are passed over.
        QString kind;
        if (qobject_cast<QInputDialog *>(w))
            kind = QStringLiteral("reason");
        else if (qobject_cast<QProgressDialog *>(w))
            kind = QStringLiteral("progress");
        else if (qobject_cast<QFileDialog *>(w))
            kind = QStringLiteral("file ") + w->objectName();
        else if (qobject_cast<QPrintDialog *>(w))
            kind = QStringLiteral("print");
        else if (auto *box = qobject_cast<QMessageBox *>(w))
            kind = QStringLiteral("message ") +
                   QString::fromLatin1(QMetaEnum::fromType<QMessageBox::Icon>().valueToKey(
                       box->icon()));
        else
            return false;
        seen << Seen{kind, textsOf(w)};
        // The picture's name is the prefix plus the kind, for example language-es-reason.
        if (kind == QLatin1String("reason") || kind == QLatin1String("progress"))
            snap(w, m_pictures + kind);
        return false;
    }

private:
    QString m_pictures;
};

// The state-registration library for the register's windows, while it lives.
struct InsceLibrary
{
    // The setting is overridden in the constructor and cleared in the destructor, so a test that a
    // failed check leaves early does not pass it on to the next. Declare it before the windows
    // that use it, so that it outlives them.
    InsceLibrary()
    {
        modulesettings::setOverride(QStringLiteral("insce/library"),
                                    qEnvironmentVariable("KOVAL_LIB_DIR") +
                                        QStringLiteral("/libinsce.so"));
    }
    ~InsceLibrary() { modulesettings::setOverride(QStringLiteral("insce/library"), {}); }
};

// The register's browse window on screen with rancher 101's properties listed.
void showOnRancher101(TF_PropriedadeRural *w)
{
    // Goes through the keyboard as a user would: the window is activated first so that the keys
    // reach it, 101 goes into Edit1, and Tab leaves the field. The properties have to be there
    // right after that, without waiting. A failed check here leaves only this helper, not the test
    // that called it.
    w->resize(1000, 520);
    w->show();
    RegisterFixture::activate(w);
    RegisterFixture::type(w->Edit1, QStringLiteral("101"));
    RegisterFixture::tab();
    QVERIFY(w->MainTable->recordCount() > 0);
}

// Answers the next message box with `button`; `next` first lines up what follows it.
void answerBox(QMessageBox::StandardButton button, const std::function<void()> &next = {})
{
    // To be called before the box opens, since the code that opens it is blocked until it is
    // answered. Both arguments are captured by value because the handler runs after this function
    // has returned.
    whenShown<QMessageBox>(QString(), [button, next](QMessageBox *box) {
        // The follow-up is lined up before the click: the click ends the box, and the blocked code
        // may open the next dialog at once.
        if (next)
            next();
        box->button(button)->click();
    });
}

} // namespace

// The module's languages: every window in the language DBSync selects, Qt's own texts with
// it, and the grid translation file.
class tst_Languages : public WindowTest
{
    Q_OBJECT
public:
    // The real message boxes, in each language.
    tst_Languages() : WindowTest(OwnDatabase::PerFile) { useRealMessageBoxes(); }

private Q_SLOTS:
    void windows_data();
    void windows();
    void detailQuestions_data();
    void detailQuestions();
    void propertyWindows_data();
    void propertyWindows();
    void dialogsFollowTheLanguage_data();
    void dialogsFollowTheLanguage();
    void gridTranslationFile_data();
    void gridTranslationFile();
    void gridTranslationFileAbsent();
    void gridEmptyText();

private:
    void initCase() override;
    void initTest() override;
    void cleanupTest() override;
    // DBSync with the host's LANGUAGE parameter; an empty value writes none.
    void dbSync(const QString &language);

    // Filled by the exception router and emptied before each test.
    QStringList m_errors;
};

void tst_Languages::initCase()
{
    // The connection's name is the link to dbSync(), which looks it up to write the session rows
    // and then passes the same name to the module.
    db().connect(QStringLiteral("host"));
}

void tst_Languages::initTest()
{
    m_errors.clear();
    // Failures are recorded, not shown by the error dialog DBSync installs.
    setExceptionRouter([this](std::exception_ptr e) {
        // An exception_ptr cannot be looked into; throwing it again is the way to get at the type
        // and the message.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            m_errors << errorMessage(x);
        } catch (...) {
            // Something that is not a std::exception still leaves an entry, so a test that expects
            // an empty list fails.
            m_errors << QStringLiteral("?");
        }
    });
    // Each test loads the module and cleanupTest() unloads it, so no language or open dataset
    // passes from one row to the next.
    lifecycle::load();
}

void tst_Languages::cleanupTest()
{
    // Windows are closed while the module is still loaded. The router goes last because it
    // captures this object, and closing and unloading may still report errors to it.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    lifecycle::libExit();
    setExceptionRouter(nullptr);
}

void tst_Languages::dbSync(const QString &language)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("host")));
    // The table is emptied first; otherwise the LANGUAGE row of an earlier call would stay, and
    // the case of no parameter could not be tested within one run of steps.
    QVERIFY(q.exec(QStringLiteral("delete from koval.koval_session")));
    QVERIFY(q.exec(QStringLiteral("insert into koval.koval_session (name, c_value, n_value) "
                                  "values ('*BDE*USER NAME', 'KOVAL', 1)")));
    if (!language.isEmpty()) {
        q.prepare(QStringLiteral("insert into koval.koval_session (name, c_value, n_value) "
                                 "values ('*BDE*LANGUAGE', ?, 2)"));
        // The value is bound, not built into the statement, so a test can pass whatever text it
        // wants as the language.
        q.addBindValue(language);
        QVERIFY(q.exec());
    }
    lifecycle::dbSync(QStringLiteral("host"));
}

// Each row names a window and gives four lists of equal length: what to look at, then the text
// expected in Portuguese, Spanish and English in the same order. A probe added to one list needs
// its text in the other three.
void tst_Languages::windows_data()
{
    QTest::addColumn<QStringList>("probes");
    QTest::addColumn<QStringList>("pt");
    QTest::addColumn<QStringList>("es");
    QTest::addColumn<QStringList>("en");

    QTest::newRow("TF_EntryGrid5")
        << QStringList{"B_Novo",     "B_Novo?",  "Novo1",   "B_Altera", "B_Exclui", "Exclui1",
                       "B_Localiza", "B_Filtro", "B_Print", "Imprime1", "B_Sair",   "B_Sair?"}
        << QStringList{"&Novo",     "Cria um novo registro",
                       "&Novo",     "&Altera",
                       "&Exclui",   "&Exclui",
                       "&Localiza", "&Filtro",
                       "&Imprime",  "&Imprime",
                       "&Sair",     "Fechar a janela"}
        << QStringList{"&Nuevo",    "Crea un nuevo registro",
                       "&Nuevo",    "&Edita",
                       "&Borra",    "&Borra",
                       "En&contra", "&Filtro",
                       "&Imprime",  "&Imprime",
                       "&Salir",    "Cierre la ventana"}
        << QStringList{"&New",    "Create a new record",
                       "&New",    "&Edit",
                       "&Delete", "&Delete",
                       "&Find",   "&Filter",
                       "&Print",  "&Print",
                       "E&xit",   "Close the window"};
    // The older browse base has no translations: it stays Portuguese.
    const QStringList entry2{"&Novo", "&Altera", "&Sair", "Fechar a tela", "Permissões"};
    // The same list three times is the check: a text that switched in only one language would
    // fail.
    QTest::newRow("TF_EntryGrid2")
        << QStringList{"B_Novo", "B_Altera", "B_Sair", "B_Sair?", "Permisses1"} << entry2 << entry2
        << entry2;
    QTest::newRow("TF_DetailGrid5")
        << QStringList{"B_Novo", "B_Novo?", "B_Grava",   "Grava1",    "B_Grava?",
                       "B_Sair", "Sair1",   "Adiciona1", "Modifica1", "Exclui1"}
        << QStringList{"&Novo",
                       "Gravar e inserir um registro",
                       "&Grava",
                       "&Grava",
                       "Gravar e fechar a tela",
                       "&Sair",
                       "&Sair",
                       "&Adiciona",
                       "&Modifica",
                       "&Exclui"}
        << QStringList{"&Nuevo",
                       "Grabar e insertar un registro",
                       "&Graba",
                       "&Graba",
                       "Grabar y cerrar la pantalla",
                       "&Salir",
                       "&Salir",
                       "&Agrega",
                       "&Modifica",
                       "&Borra"}
        << QStringList{"&New",
                       "Save and insert a record",
                       "&Save",
                       "&Save",
                       "Save and close the window",
                       "E&xit",
                       "E&xit",
                       "&Add",
                       "&Modify",
                       "&Delete"};
    QTest::newRow("TF_DetailGrid2")
        << QStringList{"B_Grava", "B_Grava?", "B_Sair?"}
        << QStringList{"&Grava", "Grava e fecha a tela", "Fechar a tela"}
        << QStringList{"&Graba", "Graba y cierra la pantalla", "Cerrar la pantalla"}
        << QStringList{"&Save", "Save and close the window", "Close the window"};
    QTest::newRow("TF_Single_Form5") << QStringList{"B_Sair", "B_Sair?", "Sair1"}
                                     << QStringList{"&Sair", "Fechar a tela", "&Sair"}
                                     << QStringList{"&Salir", "Cerrar la pantalla", "&Salir"}
                                     << QStringList{"E&xit", "Close the window", "E&xit"};
    QTest::newRow("TF_Consult_Form5")
        << QStringList{"B_Localiza", "b_detalhe", "b_imprime", "b_imprime?", "B_Sair"}
        << QStringList{"&Localizar", "&Detalhes", "&Imprime", "Imprimir os dados da consulta",
                       "&Sair"}
        << QStringList{"&Buscar", "&Detalles", "&Imprime", "Imprimir los datos de la consulta",
                       "&Salir"}
        << QStringList{"&Find", "&Details", "&Print", "Print the query's data", "E&xit"};
    // The space at the end of the title is part of it and is compared too.
    QTest::newRow("TF_PesquisaGlobal")
        << QStringList{"#title", "B_OK",          "B_Cancela", "B_Pesquisa",
                       "Label1", "RadioIniciado", "Cancela1"}
        << QStringList{"Pesquisa ",         "&OK",          "&Cancela", "&Pesquisar",
                       "Modo de Pesquisa:", "Iniciado por", "Cancela"}
        << QStringList{"Búsqueda ",         "&OK",          "&Cancela", "&Buscar",
                       "Modo de Búsqueda:", "Iniciado por", "Cancela"}
        << QStringList{"Search ",      "&OK",           "&Cancel", "&Search",
                       "Search Mode:", "Starting with", "Cancel"};
    QTest::newRow("TF_PesquisaGlobal2")
        << QStringList{"#title", "B_Pesquisa", "RadioMaiuscula", "Localizar1"}
        << QStringList{"Pesquisa ", "&Pesquisar", "&Maiúsculas", "Localizar"}
        << QStringList{"Búsqueda ", "&Buscar", "&Mayúsculas", "Buscar"}
        << QStringList{"Search ", "&Search", "&Upper case", "Find"};
    QTest::newRow("TF_PesquisaGlobal5")
        << QStringList{"#title", "B_OK", "B_Localiza", "B_Localiza?", "Pesquisar1", "RadioIdentico"}
        << QStringList{"Pesquisa ",  "&OK",      "&Localizar", "Localiza um registro",
                       "&Localizar", "&Idêntico"}
        << QStringList{"Búsqueda ", "&OK",      "&Buscar", "Encuentra un registro",
                       "&Buscar",   "&Idéntico"}
        << QStringList{"Search ", "&OK", "&Find", "Find a record", "&Find", "E&xact"};
    QTest::newRow("TF_PesquisaGlobal5Report")
        << QStringList{"#title", "chkAtivos", "b_InverterSelecao", "RadioMinuscula"}
        << QStringList{"Pesquisa ", "Ativos", "Inverter Seleção", "Mi&núsculas"}
        << QStringList{"Búsqueda ", "Activos", "Invertir Selección", "Mi&núsculas"}
        << QStringList{"Search ", "Active", "Invert Selection", "&Lower case"};
    // Some texts are the same in Portuguese and Spanish, like "Filtro" and "Operadores". The row
    // needs others that differ, such as "Contendo" and "Conteniendo", to show that the switch took
    // place. PageControl1 is read as the caption of its first page.
    QTest::newRow("TF_FiltroGlobal")
        << QStringList{"#title",     "B_Cancela", "PageControl1", "GroupBox1",
                       "B_Contendo", "B_Igual?",  "ckDesc"}
        << QStringList{"Filtro",   "&Cancela", "Critério de Seleção", "Operadores",
                       "Contendo", "Igual",    "Decrescente"}
        << QStringList{"Filtro", "&Cancela",   "Criterio de Selección", "Operadores", "Conteniendo",
                       "Igual",  "Descendente"}
        << QStringList{"Filter",     "&Cancel", "Selection Criteria", "Operators",
                       "Containing", "Equal",   "Descending"};
    QTest::newRow("TF_FiltroGlobal2")
        << QStringList{"#title", "B_OK?", "Label2", "Label4", "nbInsert?"}
        << QStringList{"Filtro", "Aplica o filtro", "Campo", "Valor", "Inserir registro"}
        << QStringList{"Filtro", "Aplica el filtro", "Campo", "Valor", "Insertar registro"}
        << QStringList{"Filter", "Apply the filter", "Field", "Value", "Insert record"};
    QTest::newRow("TF_Erro")
        << QStringList{"#title", "SpeedButton1", "Copiarinformaestcnicas1", "Fechar1"}
        << QStringList{"Mensagem", "&OK", "Copiar informações técnicas", "Fechar"}
        << QStringList{"Mensaje", "&OK", "Copiar información técnica", "Cerrar"}
        << QStringList{"Message", "&OK", "Copy technical information", "Close"};
    QTest::newRow("TF_ProcessarContabilizacaoInconsistencia")
        << QStringList{"#title", "B_Imprime", "B_Imprime?", "B_Sair"}
        << QStringList{"Inconsistências Contabilização", "&Imprime", "Imprimir o relatório",
                       "&Sair"}
        << QStringList{"Inconsistencias de Contabilización", "&Imprime", "Imprimir el informe",
                       "&Salir"}
        << QStringList{"Accounting Inconsistencies", "&Print", "Print the report", "E&xit"};
    // Report windows: the report window's table switches; the preview shares its two
    // commands; the export window keeps its "&Salvar", the register's report its title.
    QTest::newRow("TF_Print_Form5")
        << QStringList{"#title", "B_Visualiza", "B_Visualiza?", "B_Imprime", "B_Envia?",
                       "B_Sair", "B_Sair?", "B_Exportar"}
        << QStringList{"Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime",
                       "Enviar E-mail", "&Sair", "Fechar a janela", "E&xportar"}
        << QStringList{"Reporte", "&Ver", "Vea el informe en video", "&Imprime",
                       "Enviar correo", "&Salir", "Cierre la ventana", "E&xportar"}
        << QStringList{"Report", "&View", "View the report on video", "&Print", "Send E-mail",
                       "E&xit", "Close the window", "E&xportar"};
    QTest::newRow("TF_Preview")
        << QStringList{"#title", "B_Sair", "B_Sair?", "B_Imprime", "B_Imprime?", "SpeedButton3?",
                       "Label_Paginacao"}
        << QStringList{"Visualização", "&Sair", "Fechar a janela", "&Imprime",
                       "Imprimir o relatório", "Primeira página", "Paginação"}
        << QStringList{"Visualização", "&Salir", "Cierre la ventana", "&Imprime",
                       "Imprimir el informe", "Primeira página", "Paginação"}
        << QStringList{"Visualização", "E&xit", "Close the window", "&Print", "Print the report",
                       "Primeira página", "Paginação"};
    QTest::newRow("TF_RelatorioExportar")
        << QStringList{"#title", "B_Localiza", "B_Localiza?", "B_Sair"}
        << QStringList{"Exportar", "&Salvar", "Salvar", "&Sair"}
        << QStringList{"Exportar", "&Salvar", "Salvar", "&Salir"}
        << QStringList{"Exportar", "&Salvar", "Salvar", "E&xit"};
    QTest::newRow("TF_RPropriedadeRural")
        << QStringList{"#title", "B_Visualiza", "B_Imprime?", "B_Sair"}
        << QStringList{"Relação de Propriedades Rurais", "&Visualiza", "Imprimir o relatório",
                       "&Sair"}
        << QStringList{"Relação de Propriedades Rurais", "&Ver", "Imprimir el informe", "&Salir"}
        << QStringList{"Relação de Propriedades Rurais", "&View", "Print the report", "E&xit"};
    // The register's priority dialog: its "&Cancelar" in place of the base's exit.
    const QStringList priority{"Prioridade Solicitação Monitoramento", "&Cancelar", "Cancelar",
                               "&Solicitar"};
    QTest::newRow("TF_OrdemCompraDetalhePrioridadeMonitoramento")
        << QStringList{"#title", "B_Sair", "B_Sair?", "btnSolicitar"} << priority << priority
        << priority;
    // Postal-code windows: the search band (its search command too) and the bases switch,
    // their own texts stay.
    QTest::newRow("TF_CEP")
        << QStringList{"#title", "B_OK", "B_Cancela", "B_Localiza", "Cancela1", "OK1"}
        << QStringList{"Pesquisa CEP", "&OK", "&Cancela", "&Localizar", "Cancela", "OK"}
        << QStringList{"Pesquisa CEP", "&OK", "&Cancela", "&Buscar", "Cancela", "OK"}
        << QStringList{"Pesquisa CEP", "&OK", "&Cancel", "&Find", "Cancel", "OK"};
    const QStringList cepCadastro{"Cep", "&Novo", "&Altera", "&Sair"};
    QTest::newRow("TF_CepCadastro") << QStringList{"#title", "B_Novo", "B_Altera", "B_Sair"}
                                    << cepCadastro << cepCadastro << cepCadastro;
    QTest::newRow("TF_CepCadastroDetalhe")
        << QStringList{"#title", "B_Grava", "B_Grava?", "B_Sair?"}
        << QStringList{"Detalhes Cep", "&Grava", "Grava e fecha a tela", "Fechar a tela"}
        << QStringList{"Detalhes Cep", "&Graba", "Graba y cierra la pantalla",
                       "Cerrar la pantalla"}
        << QStringList{"Detalhes Cep", "&Save", "Save and close the window", "Close the window"};
}

// The toolbar buttons of a window whose caption does not fit (shown cut short).
static QStringList cutCaptions(QWidget *window)
{
    // A button is cut when it is narrower than its size hint, which grows with the caption. Hidden
    // buttons are left out, as their width says nothing about what the user sees. Each entry reads
    // like B_Novo=&Novo, so a failure names both the button and its text.
    QStringList cut;
    const auto buttons = window->findChildren<SpeedButton *>();
    for (const SpeedButton *b : buttons) {
        if (b->isVisible() && b->width() < b->sizeHint().width())
            cut << b->objectName() + u'=' + b->text();
    }
    return cut;
}

void tst_Languages::windows()
{
    QFETCH(QStringList, probes);
    QFETCH(QStringList, pt);
    QFETCH(QStringList, es);
    QFETCH(QStringList, en);
    // The row's name is the key of the maker. An unknown name gives an empty function, which the
    // next line catches before it is called.
    const Factory make = factories().value(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(make);

    // The language has to be set before the window is made, since a window takes it when it is
    // built. Portuguese comes first, so the first step has something to change.
    dbSync(QStringLiteral("1"));
    std::unique_ptr<QWidget> open(make());
    open->resize(560, 300);
    open->show();
    // If the window does not come up, the collected errors are printed as the likely reason.
    QVERIFY2(QTest::qWaitForWindowExposed(open.get()), qPrintable(m_errors.join(u'|')));
    QCOMPARE(shownAll(open.get(), probes), pt);

    // The host's LANGUAGE: English, Spanish, then Portuguese for anything but a number and for
    // no parameter at all; the open window follows at once, one opened later starts in it.
    const struct
    {
        const char *language;
        QStringList expected;
    } steps[] = {{"3", en}, {"2", es}, {"x", pt}, {"3", en}, {"", pt}, {"7", pt}};
    // English comes a second time so that the empty step starts from another language: straight
    // after "x" the window would be Portuguese already, and staying so would prove nothing. The
    // last step shows that a number outside the known languages also means Portuguese.
    for (const auto &step : steps) {
        dbSync(QString::fromLatin1(step.language));
        // Read before any event is processed, so the captions have to change within DBSync itself
        // and not at the next repaint.
        QCOMPARE(shownAll(open.get(), probes), step.expected);
        // Once the event loop turns, the toolbar has made room for the new captions.
        QCoreApplication::processEvents();
        QCOMPARE(cutCaptions(open.get()), QStringList());
        // Never shown: its texts must be right from the constructor on. It is destroyed at the end
        // of each step, while the first window goes through all of them.
        std::unique_ptr<QWidget> later(make());
        QCOMPARE(shownAll(later.get(), probes), step.expected);
        // The QByteArray makes this a comparison of text; two plain char pointers would be
        // compared by address.
        if (step.language == QByteArray("3"))
            snap(open.get(), QStringLiteral("language-en-") + QTest::currentDataTag());
        if (step.language == QByteArray("2"))
            snap(open.get(), QStringLiteral("language-es-") + QTest::currentDataTag());
    }
    snap(open.get(), QStringLiteral("language-pt-") + QTest::currentDataTag());
    // Switching the language must not close or hide the window that was open.
    QVERIFY(open->isVisible());
    QCOMPARE(m_errors, QStringList());
}

void tst_Languages::detailQuestions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("deleteQuestion");
    QTest::addColumn<QStringList>("deleteButtons");
    QTest::addColumn<QString>("saveQuestion");
    QTest::addColumn<QStringList>("saveButtons");
    // The buttons are listed as Yes, No, Cancel. The delete question has no Cancel, so its list is
    // one shorter than that of the save question.
    QTest::newRow("Portuguese") << "1"
                                << "Confirmação"
                                << "Deseja excluir registro?" << QStringList{"&Sim", "&Não"}
                                << "Dados alterados. Deseja gravar o registro?"
                                << QStringList{"&Sim", "&Não", "Cancelar"};
    QTest::newRow("Spanish") << "2"
                             << "Confirmación"
                             << "Desea borrar el registro?" << QStringList{"&Sí", "&No"}
                             << "Desea gravar el registro?"
                             << QStringList{"&Sí", "&No", "Cancelar"};
    QTest::newRow("English") << "3"
                             << "Confirmation"
                             << "Do you delete record?" << QStringList{"&Yes", "&No"}
                             << "Do you save record?" << QStringList{"&Yes", "&No", "Cancel"};
}

void tst_Languages::detailQuestions()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, deleteQuestion);
    QFETCH(QStringList, deleteButtons);
    QFETCH(QString, saveQuestion);
    QFETCH(QStringList, saveButtons);
    dbSync(language);

    // A single row selected from dual, with cached updates, gives the form something to delete and
    // edit without a table behind it. The query, the source and the form are declared in this
    // order so that they are destroyed in reverse: the form and its editor first, then the source,
    // then the query.
    Query rows(nullptr, DataModule_Library->Database1);
    rows.setSql({QStringLiteral("select 1 as id, cast('a' as varchar(10)) as nome from dual")});
    rows.setCachedUpdates(true);
    rows.open();
    DataSource source(nullptr, &rows);
    TF_DetailGrid5 form;
    auto *nome = new DbEdit(&form);
    nome->setObjectName(QStringLiteral("DBEdit1"));
    nome->setDataSource(&source);
    nome->setDataField(QStringLiteral("NOME"));
    form.mainLayout()->addWidget(nome);

    // The real message boxes: what they say and the buttons Qt puts on them; No is answered.
    struct Seen
    {
        QString title, text;
        QStringList buttons;
    };
    QList<Seen> seen;
    // A named std::function, because it passes itself on: while the active modal window is not a
    // message box it tries again after 20 ms. It captures locals by reference, which holds as long
    // as the two calls below block until their boxes are answered.
    std::function<void()> answerNo = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, answerNo);
            return;
        }
        Seen s{box->windowTitle(), box->text(), {}};
        // Asked for one by one in a fixed order, so the result does not depend on how the platform
        // arranges the buttons. Those the box does not have are left out.
        for (QMessageBox::StandardButton b :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (QAbstractButton *button = box->button(b))
                s.buttons << button->text();
        seen << s;
        snap(box, QStringLiteral("language-question-") + language);
        // Comes last: the click closes the box, and its texts and picture have to be taken before
        // that.
        box->button(QMessageBox::No)->click();
    };

    // Queued before the call, because ExcluiRegistro does not return until its question is
    // answered; the timer fires inside the box's own event loop.
    QTimer::singleShot(0, answerNo);
    form.ExcluiRegistro(&rows, true, 0);
    // AlteraRegistro below shows the form modally, so this runs in the form's loop. The letter
    // typed changes the record, without which leaving would have nothing to ask. The answer is
    // queued before the click on B_Sair, which in turn waits for the save question.
    QTimer::singleShot(0, &form, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&form));
        nome->setFocus();
        typeText(nome, QStringLiteral("b"));
        QTimer::singleShot(0, answerNo);
        form.B_Sair->click();
    });
    form.AlteraRegistro(&rows);

    // One box for the delete and one for the exit, in that order; a missing or an extra question
    // shows up here before the texts are compared.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).title, caption);
    QCOMPARE(seen.at(0).text, deleteQuestion);
    QCOMPARE(seen.at(0).buttons, deleteButtons);
    QCOMPARE(seen.at(1).text, saveQuestion);
    QCOMPARE(seen.at(1).buttons, saveButtons);
    QCOMPARE(rows.recordCount(), 1); // No deletes nothing
}

void tst_Languages::propertyWindows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("browse");
    QTest::addColumn<QStringList>("detail");
    // What the bases give switches; the register's own texts stay Portuguese.
    QTest::newRow("en") << "3" << QStringList{"Propriedades Rurais",
                                              "&New",
                                              "&Edit",
                                              "Edit the current record",
                                              "&Print",
                                              "E&xit",
                                              "&Bloquear"}
                        << QStringList{"Detalhes das Propriedades Rurais", "&New", "&Save",
                                       "Save and close the window", "E&xit"};
    QTest::newRow("es") << "2"
                        << QStringList{"Propriedades Rurais",
                                       "&Nuevo",
                                       "&Edita",
                                       "Edita el registro actual",
                                       "&Imprime",
                                       "&Salir",
                                       "&Bloquear"}
                        << QStringList{"Detalhes das Propriedades Rurais", "&Nuevo", "&Graba",
                                       "Grabar y cerrar la pantalla", "&Salir"};
    // The value is not a number, so it must fall back to Portuguese. The other two rows are needed
    // to see a change, as the test starts in Portuguese.
    QTest::newRow("pt") << "x"
                        << QStringList{"Propriedades Rurais",
                                       "&Novo",
                                       "&Altera",
                                       "Altera o registro corrente",
                                       "&Imprime",
                                       "&Sair",
                                       "&Bloquear"}
                        << QStringList{"Detalhes das Propriedades Rurais", "&Novo", "&Grava",
                                       "Gravar e fechar a tela", "&Sair"};
}

void tst_Languages::propertyWindows()
{
    QFETCH(QString, language);
    QFETCH(QStringList, browse);
    QFETCH(QStringList, detail);
    // Declared first so that it outlives the windows below, which use the library.
    const InsceLibrary insce;
    dbSync(QStringLiteral("1"));
    DataModule_Library->SetEmpresa(1);

    // The browse window open when the host's language arrives follows it. DBSync closes
    // every dataset of the session (the open window's lookups too), so the rancher's
    // properties are read in a window opened after it, which starts in the language.
    const QStringList probes{"#title", "B_Novo", "B_Altera", "B_Altera?", "B_Print", "B_Sair",
                             "B_Bloquear"};
    {
        // The inner block closes and destroys this window before the next one is made, so its
        // datasets, closed by DBSync, play no further part.
        TF_PropriedadeRural before;
        before.show();
        QVERIFY(QTest::qWaitForWindowExposed(&before));
        dbSync(language);
        QCOMPARE(shownAll(&before, probes), browse);
    }
    std::unique_ptr<TF_PropriedadeRural> w(new TF_PropriedadeRural);
    QCOMPARE(shownAll(w.get(), probes), browse);
    showOnRancher101(w.get());
    // Edit opens the record the table stands on, so the first property is chosen explicitly.
    w->MainTable->first();
    RegisterFixture::grab(w.get(),
                          QStringLiteral("language-%1-browse").arg(QTest::currentDataTag()));

    // Its detail form, opened by Edit on the chosen property.
    QStringList seen;
    // Shows that the handler ran; without it an Edit that opened nothing would be reported only as
    // an empty list of texts.
    bool opened = false;
    // Set up before the click on B_Altera, which returns only when the detail form is closed. The
    // handler therefore does all its work there and closes the form last, while the references it
    // captures are still valid.
    RegisterFixture::whenModal(
        [&](QWidget *window) {
            opened = true;
            window->resize(900, 620);
            seen = shownAll(window, {"#title", "B_Novo", "B_Grava", "B_Grava?", "Sair1"});
            RegisterFixture::grab(window, QStringLiteral("language-%1-detail")
                                              .arg(QTest::currentDataTag()));
            window->close();
        },
        "TF_PropriedadeRuralDetalhe");
    w->B_Altera->click();
    QVERIFY(opened);
    QCOMPARE(seen, detail);
    QCOMPARE(m_errors, QStringList());
}

void tst_Languages::dialogsFollowTheLanguage_data()
{
    // Portuguese is left out: the test looks for Portuguese words that should be gone.
    QTest::addColumn<QString>("language");
    QTest::newRow("es") << "2";
    QTest::newRow("en") << "3";
}

// Every dialog a user reaches from the register's windows speaks the host's language: the
// block reason, the progress of reports and exports, the file and print dialogs, the message
// boxes. What stays Portuguese is the register's own wording and the fixed messages.
void tst_Languages::dialogsFollowTheLanguage()
{
    QFETCH(QString, language);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const InsceLibrary insce;
    // Without a delay even a short job shows its progress dialog, so the test does not depend on
    // how fast the machine is. The guard puts back 400 on every way out, a failed check included.
    ProgressFeedback::setShowDelay(0);
    const auto restore = qScopeGuard([] { ProgressFeedback::setShowDelay(400); });
    dbSync(language);
    DataModule_Library->SetEmpresa(1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    // Has to exist before the first dialog opens and stay until the texts are examined at the end.
    DialogWatch watch(QStringLiteral("language-%1-").arg(tag));

    std::unique_ptr<TF_PropriedadeRural> w(new TF_PropriedadeRural);
    showOnRancher101(w.get());

    // The block reason, given up.
    whenShown<QInputDialog>(QStringLiteral("InputQuery"), [](QInputDialog *d) { d->reject(); });
    // The handler above is in place before this click, because the reason dialog holds up the code
    // behind the button until it is closed. The same order is kept for the dialogs that follow.
    w->B_Bloquear->click();

    // Print on the browse brings up the report form (the register lists none of its grids).
    w->B_Print->click();
    auto *form = qobject_cast<TF_RPropriedadeRural *>(w->F_RPropriedadeRural.data());
    QVERIFY(form && form->isVisible());

    // The property report on screen, printed from the preview (no printer here: into a PDF
    // file) and closed; then printed from the form into the same file, which is asked first.
    // The preview lays the report out when it first gets the focus, under a progress dialog
    // that lets events through: wait for the report before touching the window.
    whenShown(
        [](QWidget *w) {
            // A preview on screen is not enough: Executed tells that the report has been laid out.
            // Until then the test would act on it in the middle of its progress dialog.
            auto *p = qobject_cast<TF_Preview *>(w);
            return p && p->Executed;
        },
        [&](QWidget *w) {
            // The condition above has already established the type, so a static cast will do.
            auto *p = static_cast<TF_Preview *>(w);
            // Closes the preview when the handler ends, after printing is done, so that the form
            // can go on.
            const auto close = qScopeGuard([p] { p->close(); });
            // Each answer sets up the next one: Yes to the question, then the name of the PDF
            // file, then Ok on the closing box. Setting them all up at once could let a later
            // handler take the wrong box, since both boxes are of the same class.
            answerBox(QMessageBox::Yes, [&] {
                answerFileDialog(QStringLiteral("SaveDialogPdf"), pdf);
                answerBox(QMessageBox::Ok);
            });
            p->B_Imprime->click();
        });
    form->B_Visualiza->click();
    // Shows that the first print went through. The second one needs the file too, as it is there
    // to bring up the question about overwriting.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 30000);
    // The same chain with one more link: the file exists now, so a Yes to overwriting comes
    // between the file name and the final Ok.
    answerBox(QMessageBox::Yes, [&] {
        answerFileDialog(QStringLiteral("SaveDialogPdf"), pdf);
        answerBox(QMessageBox::Yes, [] { answerBox(QMessageBox::Ok); });
    });
    form->B_Imprime->click();
    form->close();

    // The filter's criteria: a row added and removed (its navigator deletes without asking),
    // the filter given up.
    whenShown<TF_FiltroGlobal2>(QString(), [](TF_FiltroGlobal2 *f) {
        // Insert before delete, so that there is a row to remove. No answer is set up for a
        // question, because this navigator does not ask one.
        f->DBNavigator1->insertButton()->click();
        f->DBNavigator1->deleteButton()->click();
        f->reject();
    });
    w->B_Filtro->click();

    // Where there is a printer, printing asks for it first.
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog print(&printer, w.get());
        print.setObjectName(QStringLiteral("PrintDialog1"));
        print.setOption(QAbstractPrintDialog::PrintPageRange);
        // Queued before exec(), which blocks; the timer fires in the dialog's loop after it has
        // been shown and recorded.
        QTimer::singleShot(0, &print, &QDialog::reject);
        print.exec();
    }
    // The report export's file dialog, for a spreadsheet.
    {
        TF_RelatorioExportar exportar;
        exportar.show();
        // The format is chosen before the button is pressed, so that the file dialog is opened for
        // a spreadsheet.
        exportar.cxComboFormaExportar->setCurrentText(QStringLiteral("Excel"));
        // The empty name is enough here: only what the dialog says matters, and no exported file
        // is checked.
        answerFileDialog(QStringLiteral("SaveDialog1"), QString());
        exportar.b_arquivo->click();
    }

    // Repeats and order are not fixed, so the kinds are reduced to a sorted set. This comparison
    // gives the word search below its worth: a dialog that never opened would have no Portuguese
    // in it either.
    QStringList kinds = watch.kinds();
    kinds.removeDuplicates();
    kinds.sort();
    QCOMPARE(kinds, (QStringList{"file SaveDialog1", "file SaveDialogPdf", "message Information",
                                 "message Question", "message Warning", "print", "progress",
                                 "reason"}));
    // The register's own words and the fixed messages stay as they are written.
    const QStringList stays{
        "Motivo", "Motivo: ",
        "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"};
    QStringList portuguese;
    for (const DialogWatch::Seen &s : std::as_const(watch.seen)) {
        for (const QString &text : s.texts) {
            // The whole text has to match an exception. One that merely contains it is still
            // searched.
            if (stays.contains(text))
                continue;
            for (const QString &word : portugueseWords(language)) {
                // The word must have no letter on either side, in the Unicode sense, so accented
                // letters count: "Sim" is found in "&Sim" but not in "Simple". It is escaped so
                // that it is taken literally.
                const QRegularExpression whole(
                    QStringLiteral("(?<!\\p{L})%1(?!\\p{L})").arg(QRegularExpression::escape(word)));
                if (whole.match(text).hasMatch())
                    portuguese << s.kind + QStringLiteral(": ") + text;
            }
        }
    }
    portuguese.removeDuplicates();
    // Comparing with an empty list, not just testing for one, makes a failure print the first
    // offending text with its kind of dialog.
    QCOMPARE(portuguese, QStringList());
    QCOMPARE(m_errors, QStringList());
}

void tst_Languages::gridTranslationFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("emptyText");
    // Index 1 in the file's own order: the second section, whatever its name sorts as.
    QTest::newRow("second section, not the second name")
        << "[Portugues]\nEmptyGridText=<Sem dados>\n\n[English]\nEmptyGridText=<Nothing>\n"
           "[Espanol]\nEmptyGridText=<Sin datos>\n"
        << "English"
        << "<Nothing>";
    // Alfa is second in the file but first by name, so sorting would pick Zulu and its "z". The
    // comment line is not taken for a section, and a section without the key falls back to the
    // built-in text.
    QTest::newRow("comments, quotes and a text the section lacks")
        << "; grid texts\n[Zulu]\nEmptyGridText=z\n[Alfa]\nOther=1\n"
        << "Alfa"
        << "<No data to display>";
    // The bytes E3 and A1's counterpart E1 are ã and á in the Latin code page and are not valid
    // UTF-8 where they stand, so the loader has to notice the encoding. The quotes and the
    // carriage returns must not end up in the text.
    QTest::newRow("Windows code page and line ends")
        << QString::fromLatin1("[Ingles]\r\nEmptyGridText=x\r\n[Portugues]\r\n"
                               "EmptyGridText=\"<N\xe3o h\xe1 dados>\"\r\n")
        << "Portugues" << QString::fromUtf8("<Não há dados>");
}

void tst_Languages::gridTranslationFile()
{
    QFETCH(QString, file);
    QFETCH(QString, language);
    QFETCH(QString, emptyText);
    QTemporaryDir dir;
    // The loader is given the directory only and finds the file by this name.
    QFile f(dir.filePath(QStringLiteral("traducaodevexpress.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Latin-1 bytes for the code-page row, UTF-8 otherwise.
    f.write(QTest::currentDataTag() == QByteArray("Windows code page and line ends")
                ? file.toLatin1()
                : file.toUtf8());
    // Closed before loading, so that the text is on disk and not in the buffer.
    f.close();

    dbSync(QStringLiteral("1"));
    DataModule_Library->loadGridTranslation(dir.path());
    QVERIFY(DataModule_Library->cxLocalizer->isActive());
    QCOMPARE(DataModule_Library->cxLocalizer->language(), language);
    GridView grid;
    grid.setColumns({GridViewColumn{QStringLiteral("ID"), QString()}});
    Query rows(nullptr, DataModule_Library->Database1);
    // The condition is never true, so the grid has no rows and has to show its empty text.
    rows.setSql({QStringLiteral("select 1 as id from dual where 1 = 0")});
    DataSource source(nullptr, &rows);
    grid.setDataSource(&source);
    rows.open();
    QCOMPARE(grid.emptyText(), emptyText);
}

void tst_Languages::gridTranslationFileAbsent()
{
    // Loaded from beside the executable at load: there is none here, so nothing is active.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + "/traducaodevexpress.ini"));
    // initTest() has just loaded the module, so this is the state its own attempt to load the file
    // left behind.
    QVERIFY(!DataModule_Library->cxLocalizer->isActive());
    QTemporaryDir empty;
    // A directory without the file is reported by the return value and leaves the localizer as it
    // was; the grid then uses its built-in text.
    QVERIFY(!DataModule_Library->loadGridTranslation(empty.path()));
    QVERIFY(!DataModule_Library->cxLocalizer->isActive());
    QCOMPARE(GridLocalizer::emptyGridText(), QStringLiteral("<No data to display>"));
}

void tst_Languages::gridEmptyText()
{
    dbSync(QStringLiteral("3"));
    Query rows(nullptr, DataModule_Library->Database1);
    // The parameter turns the row on and off: 0 gives an empty result and 1 gives one row from the
    // same statement.
    rows.setSql({QStringLiteral("select 1 as id from dual where 1 = :n")});
    rows.paramByName(QStringLiteral("n")).setAsNumber(0);
    DataSource source(nullptr, &rows);
    GridView grid;
    grid.setColumns({GridViewColumn{QStringLiteral("ID"), QString()}});
    grid.setDataSource(&source);
    grid.resize(300, 120);
    grid.show();
    rows.open();
    // The built-in text appears with the host's language set to English and no translation file
    // loaded.
    QCOMPARE(grid.emptyText(), QStringLiteral("<No data to display>"));
    snap(&grid, QStringLiteral("language-empty-grid"));
    // Closed before the parameter changes, so that opening it again runs the statement with the
    // new value.
    rows.close();
    rows.paramByName(QStringLiteral("n")).setAsNumber(1);
    rows.open();
    // With a row to show, the text must be gone; the grid has followed the reopened query through
    // the same source.
    QCOMPARE(grid.emptyText(), QString());
}

// Unlike the identifier tests, these need a QApplication, since they create widgets.
QTEST_MAIN(tst_Languages)
#include "tst_languages.moc"

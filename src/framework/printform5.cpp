#include "framework/printform5.h"

#include "framework/moduleservices.h"
#include "framework/preview.h"
#include "framework/relatorioexportar.h"
#include "framework/reportoutput.h"
#include "framework/speedbutton.h"
#include "framework/toolbar.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/report/queryexport.h"
#include "platform/report/report.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/enterkey.h"
#include "platform/ui/progress.h"
#include "session/datamodule.h"

#include <QFocusEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <memory>

namespace {

const QString ExportFailed = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
    "OpenOffice.");

// The report a descendant hands over: one it never set is missing, never dereferenced.
report::Report &reportGiven(report::Report *report)
{
    if (!report)
        missingService(QStringLiteral("O relatório (ppRelatorio)"));
    return *report;
}

} // namespace

namespace {

// Runs a control's leave check when the focus moves from it to another control (switching
// windows or opening a popup is no leave); a refusal puts the focus back.
class LeaveWatcher : public QObject
{
public:
    LeaveWatcher(QWidget *control, TF_Print_Form5::LeaveCheck check, const bool &suspended)
        : QObject(control), m_check(std::move(check)), m_suspended(suspended)
    {
        control->installEventFilter(this);
    }
    const TF_Print_Form5::LeaveCheck &check() const { return m_check; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut || m_suspended)
            return false;
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (!guarded([&] { m_check(control); }))
            QTimer::singleShot(0, control, [control] { control->setFocus(Qt::OtherFocusReason); });
        return false;
    }

private:
    TF_Print_Form5::LeaveCheck m_check;
    const bool &m_suspended;
};

LeaveWatcher *watcherOf(QObject *control)
{
    for (QObject *child : control->children())
        if (auto *w = dynamic_cast<LeaveWatcher *>(child))
            return w;
    return nullptr;
}

} // namespace

TCF_Print_Form5::TCF_Print_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setKeyPreview(true);
    resize(460, 240);
    QStyle *st = style();
    B_Visualiza = ToolBar1->addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                      QStringLiteral("Exibir o relatório em vídeo"),
                                      st->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"),
                                    st->standardIcon(QStyle::SP_DialogApplyButton));
    B_Exportar = ToolBar1->addButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                     QStringLiteral("Exportar"),
                                     st->standardIcon(QStyle::SP_DialogSaveButton));
    B_Exportar->hide();
    B_Envia = ToolBar1->addButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                                  QStringLiteral("Enviar E-mail"));
    B_Envia->hide();
    Separator_Sair = ToolBar1->addDivider(QStringLiteral("Separator_Sair"));
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a janela"),
                                 st->standardIcon(QStyle::SP_DialogCloseButton));

    MainTable = new Query(this, DataModule_Library ? DataModule_Library->Database1 : nullptr);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    retranslate();
}

void TCF_Print_Form5::retranslate()
{
    TF_Global_Form5::retranslate();
    setWindowTitle(tr("Relatorio"));
    B_Visualiza->setCaption(tr("&Visualiza"));
    B_Visualiza->setHint(tr("Exibir o relatório em vídeo"));
    B_Imprime->setCaption(tr("&Imprime"));
    B_Imprime->setHint(tr("Imprimir o relatório"));
    B_Envia->setCaption(tr("&Envia"));
    B_Envia->setHint(tr("Enviar E-mail"));
    B_Sair->setCaption(tr("&Sair"));
    B_Sair->setHint(tr("Fechar a janela"));
}

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : TCF_Print_Form5(parent)
{
    B_Visualiza->OnClick = [this] { buttonClick(B_Visualiza, &TF_Print_Form5::B_VisualizaClick); };
    B_Imprime->OnClick = [this] { buttonClick(B_Imprime, &TF_Print_Form5::B_ImprimeClick); };
    B_Sair->OnClick = [this] { B_SairClick(B_Sair); };
}

TF_Print_Form5::~TF_Print_Form5()
{
    // The watchers go with their controls, after this object's flag they read.
    for (QObject *o : findChildren<QObject *>())
        delete dynamic_cast<LeaveWatcher *>(o);
}

void TF_Print_Form5::setLeaveCheck(QWidget *control, LeaveCheck check)
{
    delete watcherOf(control);
    new LeaveWatcher(control, std::move(check), m_checkingHere);
}

void TF_Print_Form5::finishFocusedControl()
{
    QPointer<QWidget> control = focusedControl();
    if (!control) {
        removeFocus();
        return;
    }
    if (auto *dataAware = dynamic_cast<DbControl *>(control.data()))
        dataAware->updateRecord(); // a value the field refuses stops here
    LeaveWatcher *watcher = watcherOf(control);
    const LeaveCheck check = watcher ? watcher->check() : LeaveCheck();
    m_checkingHere = true;
    removeFocus();
    m_checkingHere = false;
    if (check)
        check(control);
}

void TF_Print_Form5::buttonClick(QObject *sender, void (TF_Print_Form5::*handler)(QObject *))
{
    // The parameters' leave checks run first and may stop the report.
    finishFocusedControl();
    if (m_botaoClicado)
        return;
    m_botaoClicado = true;
    const auto release = qScopeGuard([this] { m_botaoClicado = false; });
    (this->*handler)(sender);
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key)
{
    ui::enterKeyPress(this, Key);
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        Dialogs::information(tr("Nenhuma impressora está instalada neste computador."));
        return;
    }
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.exec();
}

void TF_Print_Form5::Preview(QObject *, report::Report *Report)
{
    std::unique_ptr<TF_Preview> preview(new TF_Preview(this));
    preview->Execute(Report);
}

void TF_Print_Form5::Print(report::Report *Report)
{
    reportoutput::print(reportGiven(Report), this, true);
}

void TF_Print_Form5::exportar_pdf(report::Report *ppRelatorio, const QString &caminho)
{
    report::Report &report = reportGiven(ppRelatorio);
    if (!reportoutput::confirmOverwrite(caminho))
        return;
    reportoutput::writePdf(report, caminho, this);
    Dialogs::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_excel2(Query *Q_Registro, const QString &caminho)
{
    // Replacing a file goes through the same question as the other exports.
    if (!reportoutput::confirmOverwrite(caminho))
        return;
    try {
        BusyCursor busy;
        ProgressFeedback progress(tr("Exportando a planilha..."), this);
        QuerySheetOptions options;
        options.progress = progress.callback();
        writeQueryToSpreadsheet(Q_Registro, caminho, options);
    } catch (const std::exception &e) {
        Dialogs::information(ExportFailed + QStringLiteral("\n\n") + errorMessage(e));
        return;
    }
    if (Dialogs::show(Dialogs::Kind::Confirmation, QStringLiteral(".:: Processo Concluído ::."),
                      QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        openSpreadsheet(caminho);
}

void TF_Print_Form5::exportar_excel(Query *Q_Registro, const QString &caminho,
                                    int NumeroTotalColunas)
{
    if (!reportoutput::confirmOverwrite(caminho))
        return;
    {
        BusyCursor busy;
        ProgressFeedback progress(tr("Exportando a planilha..."), this);
        QuerySheetOptions options;
        options.cells = QuerySheetOptions::Cells::ByText;
        options.columns = NumeroTotalColunas;
        options.progress = progress.callback();
        writeQueryToSpreadsheet(Q_Registro, caminho, options);
    }
    Dialogs::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_relatorio(Query *Q_Registro, report::Report *ppRelatorio,
                                        int NumeroTotalColunas)
{
    std::unique_ptr<TF_RelatorioExportar> window(new TF_RelatorioExportar(this));
    window->Q_Registro = Q_Registro;
    window->ppRelatorio = ppRelatorio;
    window->NumeroTotalColunas = NumeroTotalColunas;
    window->showModal();
}

void TF_Print_Form5::openSpreadsheet(const QString &path)
{
    if (reportoutput::openDocument(path))
        return;
    Dialogs::show(Dialogs::Kind::Warning, QStringLiteral(".:: Advertência ::."),
                  QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                 "Verifique se algum destes softwares estão instalado!"));
}

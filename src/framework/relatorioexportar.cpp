#include "framework/relatorioexportar.h"

#include "framework/printform5.h"
#include "framework/reportoutput.h"
#include "framework/speedbutton.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TCF_RelatorioExportar::TCF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    B_Localiza->setCaption(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    b_detalhe->hide();
    b_imprime->hide();

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    Label_Formato = new QLabel(QStringLiteral("Formato"), body);
    cxComboFormaExportar = new QComboBox(body);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    Label_Caminho = new QLabel(QStringLiteral("Caminho"), body);
    caminho = new QLineEdit(body);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setMinimumWidth(360);
    b_arquivo = new QToolButton(body);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setText(QStringLiteral("..."));
    b_arquivo->setToolTip(QStringLiteral("Escolher o arquivo"));
    Label_Formato->setBuddy(cxComboFormaExportar);
    Label_Caminho->setBuddy(caminho);
    grid->addWidget(Label_Formato, 0, 0);
    grid->addWidget(cxComboFormaExportar, 1, 0);
    grid->addWidget(Label_Caminho, 2, 0);
    grid->addWidget(caminho, 3, 0);
    grid->addWidget(b_arquivo, 3, 1);
    grid->setRowStretch(4, 1);
    cxComboFormaExportar->setFixedWidth(140);
    mainLayout()->addWidget(body, 1);
    setTabOrder(cxComboFormaExportar, caminho);
    setTabOrder(caminho, b_arquivo);
    setInitialControl(cxComboFormaExportar);
    resize(480, 190);
}

void TCF_RelatorioExportar::retranslate()
{
    TF_Consult_Form5::retranslate();
    B_Localiza->setCaption(QStringLiteral("&Salvar"));
    B_Localiza->setHint(QStringLiteral("Salvar"));
}

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent)
    : TCF_RelatorioExportar(parent), F_Print(new TF_Print_Form5(this))
{
    onSignal(b_arquivo, &QToolButton::clicked, this, &TF_RelatorioExportar::b_arquivoClick);
}

TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::FormShow(QObject *)
{
    cxComboFormaExportar->setCurrentText(QStringLiteral("Excel"));
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    const bool pdf = cxComboFormaExportar->currentText() == QStringLiteral("PDF");
    const QString path = reportoutput::askSavePath(
        this, QStringLiteral("SaveDialog1"),
        pdf ? reportoutput::pdfFilter() : reportoutput::spreadsheetFilter(),
        pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"), caminho->text());
    if (!path.isEmpty())
        caminho->setText(path);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    QString path = caminho->text().trimmed();
    if (path.isEmpty()) {
        Dialogs::information(QStringLiteral(
            "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    if (cxComboFormaExportar->currentText() == QStringLiteral("PDF")) {
        // A name that already ends in .pdf does not get a second one.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        F_Print->exportar_pdf(ppRelatorio, path);
    } else {
        F_Print->exportar_excel2(Q_Registro, path);
    }
}

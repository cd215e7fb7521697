#pragma once

#include "framework/globalform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class Query;
class TF_Print_Form5;

namespace report {
class Report;
}

// Layout of the export window: the format and the path of the file to write.
class TCF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TCF_RelatorioExportar(QWidget *parent = nullptr);

    QLabel *Label_Formato;
    QComboBox *cxComboFormaExportar;
    QLabel *Label_Caminho;
    QLineEdit *caminho;
    QToolButton *b_arquivo;

protected:
    // The base's commands follow the language; B_Localiza stays "&Salvar".
    void retranslate() override;
};

// Writes the report as a PDF file or its rows as a spreadsheet, through a report form that
// lives as long as the window.
class TF_RelatorioExportar : public TCF_RelatorioExportar
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormShow(QObject *Sender) override;
    virtual void b_arquivoClick(QObject *Sender);
    // "&Salvar".
    void B_LocalizaClick(QObject *Sender) override;

private:
    TF_Print_Form5 *F_Print;
};

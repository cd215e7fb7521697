#pragma once

#include "framework/globalform.h"

#include <functional>

class Query;
class SpeedButton;

namespace report {
class Report;
}

// Layout of the report parameter window: the report commands on the toolbar above the
// descendant's parameters (mainLayout()).
class TCF_Print_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TCF_Print_Form5(QWidget *parent = nullptr);

    SpeedButton *B_Visualiza;
    SpeedButton *B_Imprime;
    SpeedButton *B_Exportar;
    SpeedButton *B_Envia;
    QFrame *Separator_Sair;
    SpeedButton *B_Sair;

    // The report's main data and the report, for the descendant's use.
    Query *MainTable;
    report::Report *ppRelatorio = nullptr;

protected:
    // Its caption may be the descendant's: a descendant with a caption of its own sets it
    // again in its own retranslate().
    void retranslate() override;
};

// The report parameter window base: a guard on the two report buttons (the focus leaves the
// parameters first, so their leave-field checks can stop the report; a click while a report
// is being produced does nothing), the preview, printing, and the PDF and spreadsheet exports.
//
// A descendant overrides B_VisualizaClick and B_ImprimeClick (its handlers of the two
// buttons); the base runs them inside the guard.
class TF_Print_Form5 : public TCF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // A report action is running.
    bool BotaoClicado() const { return m_botaoClicado; }

    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    // Shows the printer dialog.
    void B_ConfiguraClick(QObject *Sender);

    // Shows the report in a preview window, modally.
    void Preview(QObject *Sender, report::Report *Report);
    // Prints the report through the printer dialog (or offers a PDF file without a printer).
    void Print(report::Report *Report);
    // Writes the report as a PDF file, asking before replacing an existing one.
    void exportar_pdf(report::Report *ppRelatorio, const QString &caminho);
    // Writes the query's rows into a spreadsheet: the display names in the first row, then
    // one row per record with numbers, whole numbers and dates as such; offers to open it.
    void exportar_excel2(Query *Q_Registro, const QString &caminho);
    // The query's first NumeroTotalColunas fields (0: all) into a spreadsheet, each value
    // written as a number or a date when its text reads as one, columns sized to their text.
    void exportar_excel(Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // Opens the export window for these values.
    void exportar_relatorio(Query *Q_Registro, report::Report *ppRelatorio, int NumeroTotalColunas);

    // Opens a written spreadsheet with the desktop's application for it, or warns.
    static void openSpreadsheet(const QString &path);

    // The leave check of a parameter control: it runs when the focus leaves the control for
    // another one of the window (a throw puts the focus back), and when a report button is
    // clicked while the control has the focus (a throw stops the report).
    using LeaveCheck = std::function<void(QWidget *Sender)>;
    void setLeaveCheck(QWidget *control, LeaveCheck check);

    void FormKeyPress(QObject *Sender, QChar &Key) override;

private:
    void buttonClick(QObject *sender, void (TF_Print_Form5::*handler)(QObject *));
    // Takes the focus from the focused control and runs its leave check here and now.
    void finishFocusedControl();
    bool m_botaoClicado = false;
    bool m_checkingHere = false;
};

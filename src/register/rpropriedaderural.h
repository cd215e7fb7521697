#pragma once

#include "framework/printform5.h"
#include "register/relatoriopropriedaderural.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SpeedButton;

// Layout of the property report's parameter window: the range of rancher codes, each with
// its search button and the rancher's name, and the level of detail.
class TCF_RPropriedadeRural : public TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TCF_RPropriedadeRural(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *edtPecuaristaInicial;
    SpeedButton *b_PecuaristaInicial;
    QLabel *lbpecuaristaInicial;
    QLabel *Label2;
    QLineEdit *edtPecuaristaFinal;
    SpeedButton *b_PecuaristaFinal;
    QLabel *lbpecuaristafinal;
    QGroupBox *rgImprimir;
    QButtonGroup *rgImprimirItems;

protected:
    // The commands follow the language; the title and the parameters stay Portuguese.
    void retranslate() override;
};

// The property report's parameter window. Both report buttons produce the report of the
// chosen level over the range of ranchers; the button pressed decides between the preview
// and the printer. One instance lives with the register's browse window, which shows it
// without waiting; it keeps the last range and level between showings.
class TF_RPropriedadeRural : public TCF_RPropriedadeRural
{
    Q_OBJECT
public:
    explicit TF_RPropriedadeRural(QWidget *parent = nullptr);
    ~TF_RPropriedadeRural() override;

    // The codes as typed: whole numbers, 0 (or empty) for no limit.
    qint64 firstRancher() const;
    qint64 lastRancher() const;
    // The chosen level: 1 general data, 2 with the complementary data, 3 everything.
    int level() const;

    Query *q_PropriedadeRural() const { return m_reports->q_PropriedadeRural(); }
    report::Report &reportFor(int level)
    {
        return m_reports->reportFor(propertyreport::Level(level));
    }

    void B_VisualizaClick(QObject *Sender) override { B_ImprimirClick(Sender); }
    void B_ImprimeClick(QObject *Sender) override { B_ImprimirClick(Sender); }
    // Produces the report: to the preview from "&Visualiza", to the printer from "&Imprime".
    virtual void B_ImprimirClick(QObject *Sender);
    virtual void b_PecuaristaInicialClick(QObject *Sender);
    virtual void b_PecuaristaFinalClick(QObject *Sender);
    virtual void edtPecuaristaInicialExit(QObject *Sender);
    virtual void edtPecuaristaFinalExit(QObject *Sender);

private:
    void searchRancher(QLineEdit *edit);
    void showRancher(QLineEdit *edit, QLabel *label);
    std::unique_ptr<PropertyReports> m_reports;
};

#pragma once

#include "framework/browseservices.h"
#include "framework/filtrodialog.h"

#include <optional>

class Field;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class Query;

// Layout of the expression filter dialog: the condition page (columns, the condition memo,
// the builder buttons) and the sort page (columns, the chosen sort, add and remove).
class TCF_FiltroGlobal : public FilterDialogBase
{
    Q_OBJECT
public:
    explicit TCF_FiltroGlobal(QWidget *parent = nullptr);

    QTabWidget *PageControl1;

    QWidget *TabSheet1;
    QLabel *Label1;
    QListWidget *ListFieldWhere;
    QLabel *Label2;
    QPlainTextEdit *MemoWhere;
    QPushButton *SpeedButton1; // Limpar
    QPushButton *SpeedButton2; // Restaurar
    QGroupBox *GroupBox1;      // Operadores
    QPushButton *B_Igual;
    QPushButton *B_Diferente;
    QPushButton *B_Menor;
    QPushButton *B_Maior;
    QPushButton *B_MenorIgual;
    QPushButton *B_MaiorIgual;
    QPushButton *B_Iniciado;
    QPushButton *B_Contendo;
    QPushButton *B_Finalizado;
    QPushButton *B_Periodo;
    QPushButton *B_E;
    QPushButton *B_OU;
    QPushButton *B_AbreParenteses;
    QPushButton *B_FechaParenteses;

    QWidget *TabSheet2;
    QLabel *Label3;
    QListWidget *ListFieldOrder;
    QLabel *Label4;
    QListWidget *ListFieldOrderSelect;
    QPushButton *B_adiciona;
    QPushButton *B_Remove;
    QCheckBox *ckDesc;

    Query *Query1;

protected:
    void retranslate() override;
};

// The expression filter dialog (TF_FiltroGlobal) of the older browse window. The user builds
// a condition over the browse query's columns (buttons write typed values as literals of the
// column's kind; the memo stays free text) and a sort; OK wraps the statement the window
// started with around them, tests it, and returns it. The condition is the user's own, run
// with the session's rights, but only ever as one statement.
class TF_FiltroGlobal : public TCF_FiltroGlobal, public ExpressionFilterDialog
{
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget *parent = nullptr);
    ~TF_FiltroGlobal() override;

    void setSQL_MAINTABLE(const QString &sql) override { SQL_MAINTABLE = sql; }
    QString conditionText() const override;
    void setConditionText(const QString &text) override;
    QString CONDICAO_EXTRA() const override { return m_extraCondition; }
    void setCONDICAO_EXTRA(const QString &condition) override { m_extraCondition = condition; }
    QString sortCommaText() const override;
    void setSortCommaText(const QString &text) override;
    QString Filtro(Query *MainTable, bool Oculto) override;
    int ParametersCount() const override { return m_parametersCount; }
    QList<FilterParameter> ParametersValues() const override { return m_parametersValues; }

    QString ResultCommand;
    QString SQL_MAINTABLE;

    virtual void B_OKClick(QObject *Sender);
    virtual void B_CancelaClick(QObject *Sender);
    virtual void SpeedButton1Click(QObject *Sender); // Limpar
    virtual void SpeedButton2Click(QObject *Sender); // Restaurar
    // "=", "<>", "<", ">", "<=", ">=": asks for the value under `title`.
    virtual void ComparacaoClick(const QString &operador, const QString &title);
    // "Iniciado por", "Contendo", "Finalizado por": `pattern` holds %1 where the value goes.
    virtual void LikeClick(const QString &caption, const QString &pattern);
    virtual void B_PeriodoClick(QObject *Sender);
    virtual void B_adicionaClick(QObject *Sender);
    virtual void B_RemoveClick(QObject *Sender);

private:
    // Builds ResultCommand and tests it; false after telling the user why it failed.
    bool okStep();
    void append(const QString &text);
    // The chosen column's name as the database knows it, and its field; empty when none.
    QString selectedColumn(const Field **field = nullptr) const;
    // A typed value written by the column's kind; nothing (after a message) when it cannot be.
    std::optional<QString> valueFor(const Field *field, const QString &value) const;
    // Asks for a value; empty when the user cancels.
    QString inputBox(const QString &caption, const QString &prompt);
    void fillOrderList();

    Query *MTable = nullptr;
    QString StrWhere;
    QString m_extraCondition;
    int m_parametersCount = 0;
    QList<FilterParameter> m_parametersValues;
};

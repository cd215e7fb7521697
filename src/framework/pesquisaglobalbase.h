#pragma once

#include <QDialog>
#include <QStringList>

class Query;
class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QRadioButton;
class SpeedButton;
class ToolBar;

// What every search dialog has: the band with OK and Cancela on top (built first, so a
// dialog's own buttons follow them), the dialog's menu (F3 finds, Enter is OK, Esc cancels)
// and the word's menu with its single "Localizar".
class PesquisaGlobalDialog : public QDialog
{
    Q_OBJECT
public:
    QWidget *Panel_ToolBar = nullptr;
    ToolBar *ToolBar2 = nullptr;
    SpeedButton *B_OK = nullptr;
    SpeedButton *B_Cancela = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

protected:
    explicit PesquisaGlobalDialog(QWidget *parent);

    // The dialog's menu pops up on the dialog and on `grid`; the word's menu on `findOwner`.
    void buildMenus(QWidget *grid, QWidget *findOwner);
};

// A search dialog with the word panel: column, comparison, word and case mode.
class PesquisaPalavraDialog : public PesquisaGlobalDialog
{
    Q_OBJECT
public:
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;

protected:
    explicit PesquisaPalavraDialog(QWidget *parent);

    // Builds the panel with `operators` to pick from; `trailing` (may be null) ends its first
    // row. More widgets may follow the case modes in the returned row.
    QHBoxLayout *addWordPanel(const QStringList &operators, QWidget *trailing = nullptr);
    // The condition line of the typed word on the chosen column, `column` being its name as
    // the database knows it.
    QString wordCondition(const QString &column) const;
    // Opens `query` again with the typed word's condition in place of the previous one; false,
    // and nothing done, while no column is chosen.
    bool searchWord(::Query *query);
};

#pragma once

#include "framework/modulewindow.h"

class DbGrid;
class QAction;
class QFrame;
class QMenu;
class QPrintDialog;
class QVBoxLayout;
class SpeedButton;
class ToolBar;

// The plain tool window: a fixed window centred on the screen with the framework's toolbar
// strip, whose toolbar holds only a 1-pixel panel. No behaviour. A descendant puts its
// controls below the strip (mainLayout()) and its commands on ToolBar1.
class TF_Global_Form5 : public ModuleWindow
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar;
    QWidget *Panel_TopToolBar;
    ToolBar *ToolBar1;
    QFrame *Bevel_Panel;
    QWidget *Panel_Separator_1;

    QVBoxLayout *mainLayout() const { return m_mainLayout; }

private:
    QVBoxLayout *m_mainLayout;
};

// Adds a close button with its Esc menu item and the Enter key; resizable.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    SpeedButton *B_Sair;
    QMenu *PopupMenu3;
    QAction *Sair1;

    void FormCreate(QObject *Sender) override;
    void FormKeyPress(QObject *Sender, QChar &Key) override;
    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

protected:
    void retranslate() override;
};

// Adds the commands of a query window; maximisable. Only locating and sorting act in the base.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QFrame *Separator_Consulta;
    SpeedButton *B_Localiza;
    SpeedButton *b_detalhe;
    SpeedButton *b_imprime;
    SpeedButton *b_grafico;
    QPrintDialog *PrintDialog1;

    // Takes the focus from every control, so a pending edit is finished before a locate.
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void CliqueTitulo(DbGrid *Grid, int Column);

protected:
    void retranslate() override;
};

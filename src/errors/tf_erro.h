#pragma once

#include <QDialog>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// Layout of the error dialog: a small borderless white window with a picture, an icon, the
// message and an OK button.
//
// A plain dialog, not a ModuleWindow: it is where the exception guard ends, run by the
// application object for every failure the windows route, so its own events must not pass
// through that guard (a failure while it shows would be routed back into it). It has none of
// the window handlers, and keeps a plain dialog's keys: Esc closes it, Enter in the message
// is its "Fechar".
class TCF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TCF_Erro(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    QToolButton *SpeedButton1;
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;

protected:
    // The caption, the button and the menu in the module's language.
    void retranslate();
    void changeEvent(QEvent *event) override;
};

// The module's error dialog: turns the text of any unhandled failure into the user's message
// through the database, keeping the raw text for copying. Failures of the online accounting
// check list the inconsistencies the database recorded instead.
class TF_Erro : public TCF_Erro
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    void Translate(QObject *Sender, const std::exception &E);
    void SpeedButton1Click(QObject *Sender);
    void Copiarinformaestcnicas1Click(QObject *Sender);

    QString sMensagemTecnica;

    // The five lines put on the clipboard.
    QString technicalInformation() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runAccountingPath();
};

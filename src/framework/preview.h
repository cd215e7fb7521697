#pragma once

#include "framework/modulewindow.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class ReportViewer;
class SpeedButton;

namespace report {
class PagedReport;
class Report;
} // namespace report

// Layout of the preview window: the commands, the page navigation, the page edit and the
// zoom list over the report viewer, and the status line under it.
class TCF_Preview : public ModuleWindow
{
    Q_OBJECT
public:
    explicit TCF_Preview(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar;
    SpeedButton *B_Sair;
    SpeedButton *B_Imprime;
    SpeedButton *SpeedButton3; // first page
    SpeedButton *SpeedButton4; // previous page
    SpeedButton *SpeedButton5; // next page
    SpeedButton *SpeedButton6; // last page
    QLabel *Label_Paginacao;
    QLineEdit *NumEdit1;
    QLabel *Label_Zoom;
    QComboBox *AdrockComboBox1;
    ReportViewer *ppViewer1;
    QLabel *L_Status;
    QMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *Sair1;

protected:
    // The two commands it shares with the report window follow the language; the rest of
    // the window is Portuguese only.
    void retranslate() override;
};

// Shows a report on screen, page by page. The report is laid out when the page edit first
// takes the focus (it is the first control to take it), with progress that may cancel it; that
// pass counts the pages, and the page shown is laid out again when it is shown.
class TF_Preview : public TCF_Preview
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Shows the report modally; returns when the window is closed.
    void Execute(report::Report *Report);
    // The report was laid out into the viewer.
    bool Executed = false;
    // The report shown: its page count, and any page laid out again on demand.
    report::PagedReport *document() const;

    void FormShow(QObject *Sender) override;
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    void NumEdit1Enter();
    void NumEdit1Exit();
    // Keys of the page edit; true when used.
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void AdrockComboBox1Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    report::Report *m_report = nullptr;
    bool m_rendered = false;
    std::shared_ptr<report::PagedReport> m_document;
};

#pragma once

#include <QFrame>
#include <QKeySequence>
#include <QList>
#include <QWidget>

class QMenu;
class QAction;
class SpeedButton;

// A toolbar that places its visible controls left to right without gaps, in the order of
// their left edges (so moving a control's left edge reorders it; hidden controls take no
// room).
class ToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBar(QWidget *parent = nullptr);

    SpeedButton *addButton(const QString &name, const QString &caption, const QString &hint,
                           const QIcon &icon = {});
    QWidget *addSpacer(const QString &name, int width = 5);
    QFrame *addDivider(const QString &name);
    void arrange();

protected:
    bool event(QEvent *e) override;
    void childEvent(QChildEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void append(QWidget *control);
    bool m_arranging = false;
};

// The top band of the framework's windows: a white strip with a spacer, the toolbar and a
// bottom line. The band's widgets keep the names the windows' code refers to.
struct ToolBarBand
{
    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    ToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
};
ToolBarBand buildToolBarBand(QWidget *parent);

// An item of a window's popup menu, named for the window's code; its shortcuts work while
// the menu is the window's (ModuleWindow::setPopupMenu) or a control's.
QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption,
                     const QList<QKeySequence> &shortcuts = {});
QAction *addMenuSeparator(QMenu *menu, const char *name);

#pragma once

#include "framework/speedbutton.h"

#include <QList>
#include <QString>

class DataSource;
class DbCheckBox;
class DbEdit;
class DbMemo;
class DbText;
class QGridLayout;
class QLabel;
class QWidget;

// Building blocks of the register's window layouts: controls bound to a field, each with its
// caption as a label whose buddy it is, so the caption is also its accessible name.
namespace registerwidgets {

// A grid of caption and control pairs filling `page`.
QGridLayout *formGrid(QWidget *page);
DbEdit *edit(QWidget *parent, const char *name, DataSource *source, const char *field,
             bool upperCase);
DbMemo *memo(QWidget *parent, const char *name, DataSource *source, const char *field,
             int maxLength);
DbCheckBox *checkBox(QWidget *parent, const char *name, DataSource *source, const char *field,
                     const QString &caption);
// A read-only value; `strong` shows it in bold navy, else framed like a field.
DbText *dataText(QWidget *parent, const char *name, DataSource *source, const char *field,
                 bool strong);
// The caption `text` at (row, column), for `control`.
QLabel *addLabel(QGridLayout *grid, int row, int column, const QString &text, QWidget *control);
// The caption at (row, column) and the control beside it over `span` columns.
QLabel *addRow(QGridLayout *grid, int row, int column, const QString &text, QWidget *control,
               int span = 1);
// Tab order through `controls`, in the order given.
void tabOrder(const QList<QWidget *> &controls);

// A command that only shows what is stored; it stays usable when the window is view-only.
class ViewerButton : public SpeedButton
{
    Q_OBJECT
public:
    using SpeedButton::SpeedButton;
};

} // namespace registerwidgets

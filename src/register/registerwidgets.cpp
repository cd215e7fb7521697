/*
 * Builds data-bound controls and lays them out as caption and control pairs in a grid. The control
 * makers pass through bind(), which sets object name, data source and field, and then add what is
 * particular to their kind. They place nothing themselves: addRow() or addLabel() puts the caption
 * into the grid made by formGrid(), and tabOrder() chains the finished controls.
 */
#include "register/registerwidgets.h"

#include "platform/db/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace registerwidgets {

namespace {
// Hands back the same type it was given, so callers can go on with that control's own setters
// without a cast.
template <class C> C *bind(C *control, const char *name, DataSource *source, const char *field)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setDataSource(source);
    control->setDataField(QString::fromUtf8(field));
    return control;
}
} // namespace

QGridLayout *formGrid(QWidget *page)
{
    auto *g = new QGridLayout(page);
    g->setContentsMargins(12, 12, 12, 12);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(7);
    // Columns 1, 3 and 5 take the controls and share spare width 3 : 2 : 1; the caption columns
    // between them keep a stretch of 0.
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
    return g;
}

DbEdit *edit(QWidget *parent, const char *name, DataSource *source, const char *field,
             bool upperCase)
{
    auto *e = bind(new DbEdit(parent), name, source, field);
    e->setUpperCase(upperCase);
    return e;
}

DbMemo *memo(QWidget *parent, const char *name, DataSource *source, const char *field,
             int maxLength)
{
    auto *m = bind(new DbMemo(parent), name, source, field);
    // Zero or a negative length leaves the memo's own limit in place.
    if (maxLength > 0)
        m->setMaxLength(maxLength);
    return m;
}

DbCheckBox *checkBox(QWidget *parent, const char *name, DataSource *source, const char *field,
                     const QString &caption)
{
    auto *c = bind(new DbCheckBox(parent), name, source, field);
    c->setText(caption);
    c->setAccessibleName(caption);
    return c;
}

DbText *dataText(QWidget *parent, const char *name, DataSource *source, const char *field,
                 bool strong)
{
    auto *t = bind(new DbText(parent), name, source, field);
    if (strong) {
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        QPalette p = t->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        t->setPalette(p);
    } else {
        t->setFrameShape(QFrame::StyledPanel);
        t->setFrameShadow(QFrame::Sunken);
        t->setMinimumHeight(t->sizeHint().height() + 6);
        t->setIndent(3);
    }
    t->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return t;
}

QLabel *addLabel(QGridLayout *grid, int row, int column, const QString &text, QWidget *control)
{
    auto *label = new QLabel(text, grid->parentWidget());
    label->setBuddy(control);
    // Beside a text of several lines the caption stands at its first line.
    const bool tall = qobject_cast<QPlainTextEdit *>(control) != nullptr;
    label->setAlignment(Qt::AlignRight | (tall ? Qt::AlignTop : Qt::AlignVCenter));
    if (tall)
        label->setContentsMargins(0, 4, 0, 0);
    control->setAccessibleName(text);
    grid->addWidget(label, row, column);
    return label;
}

QLabel *addRow(QGridLayout *grid, int row, int column, const QString &text, QWidget *control,
               int span)
{
    QLabel *label = addLabel(grid, row, column, text, control);
    // The control starts one column right of its caption: with column 0 and span 3 it covers
    // columns 1 to 3.
    grid->addWidget(control, row, column + 1, 1, span);
    return label;
}

void tabOrder(const QList<QWidget *> &controls)
{
    // Starts at the second control and pairs each with the one before it; a list of none or one
    // sets nothing.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

} // namespace registerwidgets

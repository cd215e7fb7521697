#pragma once

#include "host/module.h"
#include "platform/app/application.h"
#include "platform/db/database.h"
#include "platform/error.h"
#include "session/datamodule.h"
#include "testdatabase.h"
#include "widgettest.h"
#include "windowtest.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// The module as the host leaves it after loading: the shared dialogs exist and Database1 uses
// the test's connection. Boxes and errors are the running window test's (WindowTest).
struct SearchFixture
{
    std::unique_ptr<TestDatabase> db;
    QStringList errors() const { return WindowTest::current()->errors(); }
    ScriptedDialogs &dialogs() { return WindowTest::current()->dialogs(); }

    void setUp()
    {
        db = std::make_unique<TestDatabase>();
        db->connect(QStringLiteral("host"));
        lifecycle::load();
        DataModule_Library->Database1->attach(QStringLiteral("host"));
    }

    void tearDown()
    {
        lifecycle::libExit();
        db.reset();
    }
};

// Runs `steps` inside the dialog's modal loop once the dialog is shown and active, while
// `open` runs the dialog. A dialog the steps leave open is cancelled, so a failing test never
// hangs.
template <class Open> auto whileOpen(QDialog *dialog, const std::function<void()> &steps, Open open)
{
    QTimer::singleShot(0, dialog, [dialog, steps] {
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("dialog not active");
        steps();
        if (dialog->isVisible())
            dialog->reject();
    });
    return open();
}

// The texts of one column of a view, as shown.
inline QStringList columnTexts(QAbstractItemView *view, int column)
{
    QStringList out;
    QAbstractItemModel *m = view->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

inline void clickTitle(QTableView *view, int column)
{
    QHeaderView *h = view->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
}

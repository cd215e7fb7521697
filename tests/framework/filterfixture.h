#pragma once

#include "framework/moduleservices.h"
#include "host/module.h"
#include "platform/app/application.h"
#include "platform/app/dialogs.h"
#include "platform/app/guard.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/dbgrid.h"
#include "scripteddialogs.h"
#include "session/datamodule.h"
#include "testdatabase.h"
#include "widgettest.h"
#include "windowtest.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// The browse windows' session on a fresh demo database: Database1 uses the test's connection.
// Boxes and errors are the running window test's (WindowTest).
struct FilterFixture
{
    std::unique_ptr<TestDatabase> db;
    QStringList errors() const { return WindowTest::current()->errors(); }
    ScriptedDialogs &dialogs() { return WindowTest::current()->dialogs(); }

    void setUp()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db = std::make_unique<TestDatabase>();
        db->connect(QStringLiteral("host"));
        DataModule_Library = new TDataModule_Library;
        DataModule_Library->Database1->attach(QStringLiteral("host"));
        lifecycle::fillServices(); // the module's own filter dialogs
    }

    void tearDown()
    {
        services() = ModuleServices();
        delete DataModule_Library;
        DataModule_Library = nullptr;
        db.reset();
    }

    // After each test: its window is gone, and no dialog is left behind.
    void end()
    {
        window.reset();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Shows a browse window, kept until end(), and waits until it is active.
    template <class W> W *show(W *shown)
    {
        window.reset(shown);
        shown->show();
        if (!QTest::qWaitForWindowActive(shown))
            qWarning("window not active");
        return shown;
    }

    std::unique_ptr<QWidget> window;
};

// A browse window's grid as the register windows have it: DBGrid1, read only, over `source`,
// filling the client area, with title clicks going to `onTitleClick`.
inline DbGrid *addBrowseGrid(QWidget *window, QBoxLayout *clientLayout, DataSource *source,
                             std::function<void(DbGrid *, int)> onTitleClick)
{
    auto *grid = new DbGrid(window);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    grid->setReadOnly(true);
    grid->OnTitleClick = std::move(onTitleClick);
    clientLayout->addWidget(grid, 1);
    return grid;
}

// Waits until `w`'s window is the application's active window. A dialog's own QWindow counts
// as active while its parent window is (so qWaitForWindowActive returns at once), but its
// controls take the focus only once it really is.
inline bool waitActive(QWidget *w)
{
    QWidget *window = w->window();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

// Runs `steps` on the first modal dialog of class T that opens (a filter dialog the browse
// window creates for itself), once it is active. A dialog the steps leave open is cancelled,
// and one that never opens fails the test, so nothing hangs.
template <class T> class WhenModal
{
public:
    explicit WhenModal(std::function<void(T *)> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~WhenModal() { m_timer.stop(); }
    bool ran() const { return m_ran; }

private:
    void poll()
    {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        m_timer.stop();
        if (!waitActive(dialog))
            qWarning("dialog not active");
        m_ran = true;
        m_steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    }

    std::function<void(T *)> m_steps;
    QTimer m_timer;
    bool m_ran = false;
};

// Puts the focus on a control as a click does, its window made active first.
inline bool focusOn(QWidget *w)
{
    if (!w->isActiveWindow()) {
        w->window()->activateWindow();
        if (!waitActive(w))
            return false;
    }
    w->setFocus(Qt::MouseFocusReason);
    return w->hasFocus();
}

// Picks an item of a pick list with the keyboard, as a user does (Home, then Down).
inline bool pick(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index < 0 || !focusOn(box))
        return false;
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentText() == text;
}

inline void clickTitle(QTableView *view, int column)
{
    QHeaderView *h = view->horizontalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

// One column of every row.
inline QStringList columnOf(Query *q, int column)
{
    QStringList out;
    for (const QStringList &r : queryRows(q))
        out << r.value(column);
    return out;
}

// Answers the input boxes that open, in order: types the next answer and confirms. Records
// each box's title and prompt as "title|prompt".
class InputAnswers
{
public:
    explicit InputAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList boxes() const { return m_boxes; }

private:
    void poll()
    {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        m_boxes << box->windowTitle() + u'|' + box->labelText();
        if (m_boxes.size() > m_answers.size()) {
            box->reject();
            return;
        }
        typeText(box->findChild<QLineEdit *>(), m_answers.at(m_boxes.size() - 1));
        box->accept();
    }

    QStringList m_answers;
    QStringList m_boxes;
    QPointer<QInputDialog> m_last;
    QTimer m_timer;
};

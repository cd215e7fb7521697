#include "platform/ui/dbcontrols.h"

#include "platform/app/guard.h"
#include "platform/app/languagedispatcher.h"
#include "platform/db/displayformat.h"
#include "platform/error.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Focus that moves because another window became active (a message box, a popup) is not
// leaving the field.
bool leavesField(const QFocusEvent *event)
{
    const Qt::FocusReason r = event->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason &&
           r != Qt::MenuBarFocusReason;
}

bool sameChoice(const QVariant &value, const QVariant &choice)
{
    if (!value.isValid() || value.isNull())
        return !choice.isValid() || choice.isNull();
    bool a = false, b = false;
    const double x = value.toString().toDouble(&a), y = choice.toString().toDouble(&b);
    if (a && b)
        return x == y;
    return value.toString().compare(choice.toString(), Qt::CaseInsensitive) == 0;
}

// Where the field's value stands among the choices (the last one that matches), -1 for none.
template <class Choices> int choiceIndex(const Field *f, const Choices &choices)
{
    int index = -1;
    for (int i = 0; f && i < choices.size(); ++i)
        if (sameChoice(f->value(), choices.at(i)))
            index = i;
    return index;
}

} // namespace

FieldDataLink::FieldDataLink(QWidget *control) : m_control(control) {}

FieldDataLink::~FieldDataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void FieldDataLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (source) {
        source->addLink(this);
        const auto again = [this] {
            if (!m_busy)
                reload();
        };
        m_connections << connect(source, &DataSource::dataSetChanged, this, again)
                      << connect(source, &DataSource::recordChanged, this,
                                 [this](Field *f) {
                                     // Code setting another field of the row must not take
                                     // the text typed here and not written yet.
                                     if (!m_busy && !f)
                                         reload();
                                 })
                      << connect(source, &DataSource::stateChanged, this, [this] {
                             // Back in browse state (post, cancel): show what the field holds.
                             if (!m_busy && dataSet() && !dataSet()->isEditing())
                                 reload();
                         })
                      << connect(source, &DataSource::fieldChanged, this, [this](Field *f) {
                             if (!m_busy && f == field())
                                 reload();
                         });
    }
    reload();
}

void FieldDataLink::setDataField(const QString &name)
{
    m_fieldName = name;
    reload();
}

Field *FieldDataLink::field() const
{
    Query *q = dataSet();
    if (!q || !q->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return q->findField(m_fieldName);
}

bool FieldDataLink::canModify() const
{
    const Field *f = field();
    return f && !f->isReadOnly() && m_control->isEnabled();
}

bool FieldDataLink::edit()
{
    if (!canModify())
        return false;
    m_busy = true;
    const auto restore = qScopeGuard([this] { m_busy = false; });
    return m_source->edit();
}

void FieldDataLink::updateData()
{
    if (!m_modified || !onWrite)
        return;
    if (!field() || !dataSet()->isEditing()) {
        m_modified = false;
        return;
    }
    m_busy = true;
    const auto restore = qScopeGuard([this] { m_busy = false; });
    onWrite();
    m_modified = false;
}

void FieldDataLink::reload()
{
    m_modified = false;
    if (onLoad)
        onLoad();
}

void DbControl::controlEntered(QFocusEvent *event)
{
    if (leavesField(event) && OnEnter)
        guarded([this] { OnEnter(m_self); });
}

void DbControl::controlLeft(QFocusEvent *event)
{
    if (!leavesField(event))
        return;
    QWidget *self = m_self;
    const bool ok = guarded([this, self] {
        m_link.updateData();
        if (OnExit)
            OnExit(self);
    });
    if (!ok) {
        // Refused: back into the field once the focus change has finished.
        QTimer::singleShot(0, self, [self] { self->setFocus(Qt::OtherFocusReason); });
    }
}

bool DbControl::startTyping()
{
    const bool ok = guarded([this] {
        if (!m_link.edit())
            throw Abort();
    });
    if (ok)
        m_link.setModified();
    else
        m_link.reload();
    return ok;
}

bool DbControl::commitChoice(const std::function<void()> &apply)
{
    if (m_loading) // the control is showing the field's value, nobody picked
        return false;
    const bool ok = guarded([this, &apply] {
        if (!m_link.edit())
            throw Abort();
        if (apply)
            apply();
        m_link.setModified();
        m_link.updateData();
    });
    if (!ok)
        m_link.reload();
    return ok;
}

DbEdit::DbEdit(QWidget *parent) : DbWidget(parent)
{
    m_link.onLoad = [this] { load(); };
    m_link.onWrite = [this] { write(); };
    connect(this, &QLineEdit::textEdited, this, &DbEdit::edited);
}

void DbEdit::load()
{
    const QSignalBlocker block(this);
    const QScopedValueRollback loading(m_loading, true);
    Field *f = field();
    const QString mask = f ? f->mask().qtInputMask() : QString();
    if (inputMask() != mask)
        setInputMask(mask);
    if (!f)
        setText(QString());
    else if (!mask.isEmpty() || hasFocus())
        setText(f->editText());
    else
        setText(f->displayText());
}

void DbEdit::write()
{
    Field *f = field();
    f->setEditText(inputMask().isEmpty() ? text() : displayText());
}

void DbEdit::edited(const QString &text)
{
    if (m_loading)
        return;
    if (m_upperCase && text != text.toUpper()) {
        const int pos = cursorPosition();
        const QSignalBlocker block(this);
        setText(text.toUpper());
        setCursorPosition(pos);
    }
    if (startTyping() && OnChange)
        guarded([this] { OnChange(this); });
}

void DbEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape gives back the field's value, as the classic edits do.
    if (event->key() == Qt::Key_Escape && m_link.isModified()) {
        m_link.reload();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_link.isModified() && event->reason() != Qt::ActiveWindowFocusReason) {
        load();
        // Entered by the keyboard or by the program, the whole text is selected, as the
        // classic edits do: typing replaces it, and a masked edit fills from its first
        // position (reloading left the cursor after the mask's last literal).
        if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
            selectAll();
    }
    controlEntered(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    DbWidget::focusOutEvent(event);
    if (!m_link.isModified() && leavesField(event))
        load();
}

DbMemo::DbMemo(QWidget *parent) : DbWidget(parent)
{
    setTabChangesFocus(true);
    m_link.onLoad = [this] {
        const QScopedValueRollback loading(m_loading, true);
        Field *f = field();
        setPlainText(f ? f->asString() : QString());
    };
    m_link.onWrite = [this] { field()->setValue(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        if (m_maxLength > 0 && toPlainText().size() > m_maxLength) {
            QTextCursor c = textCursor();
            c.deletePreviousChar();
            return;
        }
        startTyping();
    });
}

DbCheckBox::DbCheckBox(QWidget *parent) : DbWidget(parent)
{
    m_link.onLoad = [this] {
        const QSignalBlocker block(this);
        Field *f = field();
        setChecked(f && sameChoice(f->value(), m_checked));
    };
    m_link.onWrite = [this] { field()->setValue(isChecked() ? m_checked : m_unchecked); };
    connect(this, &QCheckBox::clicked, this, [this] { commitChoice(); });
}

DbRadioGroup::DbRadioGroup(QWidget *parent) : QGroupBox(parent), DbControl(this)
{
    new QVBoxLayout(this);
    m_link.onLoad = [this] {
        const QScopedValueRollback loading(m_loading, true);
        setItemIndex(choiceIndex(field(), m_values));
    };
    m_link.onWrite = [this] {
        const int i = itemIndex();
        field()->setValue(i >= 0 ? QVariant(m_values.at(i)) : QVariant());
    };
}

void DbRadioGroup::setItems(const QStringList &captions, const QStringList &values)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_captions = captions;
    m_values = values.isEmpty() ? captions : values;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), this);
        b->setAutoExclusive(false); // so that no choice can be shown for a null value
        layout()->addWidget(b);
        m_buttons << b;
        connect(b, &QRadioButton::clicked, this, [this, i] { chosen(i); });
    }
    m_link.reload();
}

int DbRadioGroup::itemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i)->isChecked())
            return i;
    return -1;
}

void DbRadioGroup::setItemIndex(int index)
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QSignalBlocker block(m_buttons.at(i));
        m_buttons.at(i)->setChecked(i == index);
    }
}

void DbRadioGroup::chosen(int index)
{
    if (!commitChoice([this, index] { setItemIndex(index); }))
        return;
    if (OnClick)
        guarded([this] { OnClick(this); });
}

DbComboBox::DbComboBox(QWidget *parent) : DbWidget(parent)
{
    setEditable(false);
    m_link.onLoad = [this] {
        const QScopedValueRollback loading(m_loading, true);
        Field *f = field();
        setCurrentIndex(f ? findText(f->asString()) : -1);
    };
    m_link.onWrite = [this] {
        field()->setValue(currentIndex() >= 0 ? currentText() : QString());
    };
    connect(this, &QComboBox::activated, this, [this] { commitChoice(); });
}

void DbComboBox::setItems(const QStringList &items)
{
    {
        const QScopedValueRollback loading(m_loading, true);
        clear();
        addItems(items);
    }
    m_link.reload();
}

DbLookupComboBox::DbLookupComboBox(QWidget *parent) : DbWidget(parent)
{
    setEditable(false);
    m_link.onLoad = [this] {
        const QScopedValueRollback loading(m_loading, true);
        setCurrentIndex(choiceIndex(field(), m_keys));
    };
    m_link.onWrite = [this] {
        const int i = currentIndex();
        field()->setValue(i >= 0 ? m_keys.value(i) : QVariant());
    };
    connect(this, &QComboBox::activated, this, [this] { commitChoice(); });
}

void DbLookupComboBox::setListSource(DataSource *source)
{
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source)
        connect(source, &DataSource::dataSetChanged, this, &DbLookupComboBox::reloadList);
    reloadList();
}

void DbLookupComboBox::reloadList()
{
    {
        const QScopedValueRollback loading(m_loading, true);
        clear();
        m_keys.clear();
        Query *q = m_listSource ? m_listSource->dataSet() : nullptr;
        if (q && q->isActive() && !m_keyField.isEmpty()) {
            const Field *key = q->findField(m_keyField);
            const Field *shown = q->findField(m_listField.section(u';', 0, 0).trimmed());
            if (!shown)
                shown = key;
            const int rows = key ? q->recordCount() : 0;
            for (int r = 0; r < rows; ++r) {
                m_keys << q->valueAt(r, key->index());
                addItem(shown->displayTextOf(q->valueAt(r, shown->index())));
            }
        }
    }
    m_link.reload();
}

void DbLookupComboBox::hidePopup()
{
    const bool wasShown = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasShown && OnCloseUp)
        guarded([this] { OnCloseUp(this); });
}

namespace {
// A small page-of-calendar picture for the date field's button.
QIcon calendarIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(0xC0, 0x30, 0x30));
    for (int y = 8; y <= 12; y += 2) {
        for (int x = 3; x <= 11; x += 3)
            painter.fillRect(x, y, 2, 1, QColor(0x40, 0x40, 0x40));
    }
    return QIcon(p);
}
} // namespace

DbDateEdit::DbDateEdit(QWidget *parent) : DbWidget(parent)
{
    setDateOnly(true);
    m_link.onLoad = [this] { load(); };
    m_link.onWrite = [this] {
        const QString t = displayText();
        bool anyDigit = false;
        for (const QChar c : t)
            anyDigit = anyDigit || c.isDigit();
        field()->setValue(anyDigit ? t.trimmed() : QString());
    };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_loading)
            return;
        startTyping();
    });
    m_calendarButton = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    nameCalendarButton();
    connect(m_calendarButton, &QAction::triggered, this, &DbDateEdit::showCalendar);
}

void DbDateEdit::nameCalendarButton()
{
    // The picture's name is what a screen reader calls the button; the hint describes it.
    m_calendarButton->setText(tr("Calendário"));
    m_calendarButton->setToolTip(tr("Calendário (Alt+Seta para baixo)"));
}

void DbDateEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        nameCalendarButton();
    DbWidget::changeEvent(event);
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    DbWidget::keyPressEvent(event);
}

void DbDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled() || !field())
        return;
    auto *cal = new QCalendarWidget;
    cal->setObjectName(QStringLiteral("calendar"));
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setGridVisible(true);
    cal->setLocale(LanguageDispatcher::activeLocale()); // month and day names
    const QDate shown = QDate::fromString(displayText().left(10), QStringLiteral("dd/MM/yyyy"));
    cal->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    connect(cal, &QCalendarWidget::activated, this, [this, cal](QDate day) {
        cal->close();
        pick(day);
    });
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](QDate day) {
        cal->close();
        pick(day);
    });
    cal->adjustSize();
    cal->move(mapToGlobal(QPoint(0, height())));
    m_calendar = cal;
    cal->show();
    cal->setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::pick(const QDate &day)
{
    QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
    if (!m_dateOnly) {
        // The time already typed stays; a new value starts at midnight.
        const QString time = displayText().mid(11);
        text += u' ' + (QTime::fromString(time, QStringLiteral("hh:mm:ss")).isValid()
                            ? time
                            : QStringLiteral("00:00:00"));
    }
    commitChoice([this, text] { setText(text); });
    setFocus(Qt::PopupFocusReason);
}

void DbDateEdit::setDateOnly(bool on)
{
    m_dateOnly = on;
    setInputMask(on ? QStringLiteral("00/00/0000;_") : QStringLiteral("00/00/0000 00:00:00;_"));
    load();
}

void DbDateEdit::load()
{
    const QScopedValueRollback loading(m_loading, true);
    Field *f = field();
    QDateTime dt = f ? f->asDateTime() : QDateTime();
    setText(!dt.isValid() ? QString()
            : m_dateOnly  ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                          : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

DbText::DbText(QWidget *parent) : QLabel(parent), DbControl(this)
{
    m_link.onLoad = [this] {
        Field *f = field();
        setText(f ? f->displayText() : QString());
    };
}

#pragma once

#include "platform/db/datasource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

class QRadioButton;

// Binds one control to one field of a data source: reloads the control when the row, the
// state or the field changes, and has the control write its pending text when the source
// asks (before a post) or when the control is left.
class FieldDataLink : public QObject, public DataLink
{
    Q_OBJECT
public:
    explicit FieldDataLink(QWidget *control);
    ~FieldDataLink() override;

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    QString dataField() const { return m_fieldName; }
    void setDataField(const QString &name);
    Query *dataSet() const { return m_source ? m_source->dataSet() : nullptr; }
    Field *field() const; // null while the query is closed or has no such field

    bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }
    // Puts the query in edit state for typing; false when it cannot be edited.
    bool edit();
    bool canModify() const;
    // Writes the pending text now (throws like the field does).
    void updateData() override;
    void reload();

    std::function<void()> onLoad;  // show the field's value
    std::function<void()> onWrite; // write the control's value into the field

private:
    QWidget *m_control;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_modified = false;
    bool m_busy = false;
};

// What every data-aware control offers: its binding and the enter and leave handlers.
// A leave handler may refuse by throwing: the focus goes back to the control and the
// exception goes to the installed router.
class DbControl
{
public:
    using Handler = std::function<void(QWidget *sender)>;
    explicit DbControl(QWidget *self) : m_link(self), m_self(self) {}
    virtual ~DbControl() = default;

    FieldDataLink &link() { return m_link; }
    DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.dataField(); }
    void setDataField(const QString &name) { m_link.setDataField(name); }
    Field *field() const { return m_link.field(); }
    // Hands pending text to the field now; throws on a value the field refuses.
    void updateRecord() { m_link.updateData(); }

    Handler OnEnter;
    Handler OnExit;

protected:
    // Focus handling shared by the controls that take focus.
    void controlEntered(QFocusEvent *event);
    void controlLeft(QFocusEvent *event);
    // The user started typing: puts the query in edit state and marks the text pending, or
    // shows the field's value again when it cannot be edited. False when refused.
    bool startTyping();
    // The user picked a value: edits, lets `apply` show the choice, and writes it at once;
    // when refused the field's value is shown again. False when refused, and while the
    // control is loading (a change it makes itself is no pick).
    bool commitChoice(const std::function<void()> &apply = {});
    FieldDataLink m_link;
    QWidget *m_self;
    bool m_loading = false; // the control is showing the field's value, not being typed into
};

// A data-aware control over the Qt widget `Base`, with the shared enter and leave handling.
template <class Base>
class DbWidget : public Base, public DbControl
{
public:
    explicit DbWidget(QWidget *parent) : Base(parent), DbControl(this) {}

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        Base::focusInEvent(event);
        controlEntered(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        Base::focusOutEvent(event);
        controlLeft(event);
    }
};

class DbEdit : public DbWidget<QLineEdit>
{
    Q_OBJECT
public:
    explicit DbEdit(QWidget *parent = nullptr);
    bool upperCase() const { return m_upperCase; }
    void setUpperCase(bool on) { m_upperCase = on; }
    Handler OnChange;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void write();
    void edited(const QString &text);
    bool m_upperCase = false;
};

class DbMemo : public DbWidget<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }

private:
    int m_maxLength = 0;
};

class DbCheckBox : public DbWidget<QCheckBox>
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    QVariant valueChecked() const { return m_checked; }
    QVariant valueUnchecked() const { return m_unchecked; }
    void setValueChecked(const QVariant &v) { m_checked = v; }
    void setValueUnchecked(const QVariant &v) { m_unchecked = v; }

private:
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
};

// A group of choices; each item stands for a value written into the field.
class DbRadioGroup : public QGroupBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbRadioGroup(QWidget *parent = nullptr);
    // Captions and their values (the captions themselves when no values are given).
    void setItems(const QStringList &captions, const QStringList &values = {});
    QStringList items() const { return m_captions; }
    QStringList values() const { return m_values; }
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const { return m_buttons.value(index); }
    Handler OnClick;

private:
    void chosen(int index);
    QStringList m_captions;
    QStringList m_values;
    QList<QRadioButton *> m_buttons;
};

// A fixed pick list: only its items are accepted.
class DbComboBox : public DbWidget<QComboBox>
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    void setItems(const QStringList &items);
};

// A pick list filled from another query: the key field's value is written, the list field
// shown.
class DbLookupComboBox : public DbWidget<QComboBox>
{
    Q_OBJECT
public:
    explicit DbLookupComboBox(QWidget *parent = nullptr);
    DataSource *listSource() const { return m_listSource; }
    void setListSource(DataSource *source);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name) { m_keyField = name; reloadList(); }
    QString listField() const { return m_listField; }
    void setListField(const QString &name) { m_listField = name; reloadList(); }
    void reloadList();
    Handler OnCloseUp;

    void hidePopup() override;

private:
    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QVariantList m_keys;
};

// A date (or date and time) typed as day/month/year; an empty edit is a null date.
class DbDateEdit : public DbWidget<QLineEdit>
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    bool dateOnly() const { return m_dateOnly; }
    void setDateOnly(bool on);
    // Opens the calendar under the field (also Alt+Down or F4); a picked day is written to
    // the field at once, keeping the time of day of a date-time field.
    void showCalendar();
    QWidget *calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void load();
    void pick(const QDate &day);
    void nameCalendarButton();
    bool m_dateOnly = true;
    QPointer<QWidget> m_calendar;
    QAction *m_calendarButton = nullptr;
};

// Shows a field's display text.
class DbText : public QLabel, public DbControl
{
    Q_OBJECT
public:
    explicit DbText(QWidget *parent = nullptr);
};

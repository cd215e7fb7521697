#pragma once

#include "platform/db/database.h"
#include "platform/db/editmask.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QSqlField;
class Query;

enum class FieldKind { Number, Text, LongText, DateTime, Date, Blob };

// One column of a query's result, created when the query opens. Values are those of the
// query's current row (its edit buffer while the row is edited or inserted).
// Numbers are kept as double, texts as QString (empty text is NULL, as in Oracle), dates as
// QDate, date-times as local QDateTime, blobs as QByteArray; NULL is an invalid QVariant.
class Field
{
public:
    Field(Query *query, int index, const QString &name, const QString &originName,
          FieldKind kind, int size);

    Query *dataSet() const { return m_query; }
    int index() const { return m_index; }
    QString fieldName() const { return m_name; }
    // The column's name as the database reported it (for statements built on the result).
    QString originName() const { return m_originName; }
    FieldKind kind() const { return m_kind; }
    ParamType paramType() const;
    bool isBlob() const { return m_kind == FieldKind::Blob; }
    // A number column that holds whole numbers only (an integer type, or a decimal of scale 0).
    bool isInteger() const { return m_integer; }
    void setInteger(bool integer) { m_integer = integer; }
    int size() const { return m_size; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label);
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    QString editMask() const { return m_editMask.mask(); }
    const EditMask &mask() const { return m_editMask; }
    void setEditMask(const QString &mask);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int width) { m_displayWidth = width; }

    QVariant value() const;
    QVariant oldValue() const; // as read from the database (or last committed)
    QVariant newValue() const { return value(); }
    bool isNull() const;
    // Converts to the field's kind; throws DatabaseError (row untouched) when it does not fit.
    // Needs the query in edit or insert state and the field writable.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    QString asString() const;
    double asFloat() const;
    qlonglong asInteger() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    void setAsString(const QString &text) { setValue(text); }

    // Text for showing: display format for numbers, day/month/year for dates, the mask's
    // layout for masked texts.
    QString displayText() const;
    // Text for editing and how an edited text is stored (through the mask, if any).
    QString editText() const;
    void setEditText(const QString &text);

    // The value converted to this field's kind; throws DatabaseError on a value that does not fit.
    QVariant convert(const QVariant &value) const;
    // The same rule applied to a value read from the driver (never throws).
    static QVariant normalise(FieldKind kind, const QVariant &value);
    QString displayTextOf(const QVariant &value) const;
    // A value of this field as asString() writes it.
    QString textOf(const QVariant &value) const;

private:
    Query *m_query;
    int m_index;
    QString m_name;
    QString m_originName;
    FieldKind m_kind;
    int m_size;
    QString m_label;
    QString m_displayFormat;
    EditMask m_editMask;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_required = false;
    bool m_integer = false;
    int m_displayWidth = 0;
};

// The kind of field a column of a result becomes.
FieldKind fieldKindOf(const QSqlField &column);
// A number column that holds whole numbers only (an integer type, or a decimal of scale 0).
bool holdsWholeNumbers(const QSqlField &column);

// The field named `name`, else the one labelled so, without regard to case; null when none.
template <class Fields> Field *findFieldIn(const Fields &fields, const QString &name)
{
    for (const auto &f : fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return &*f;
    }
    for (const auto &f : fields) {
        if (f->displayLabel().compare(name, Qt::CaseInsensitive) == 0)
            return &*f;
    }
    return nullptr;
}

#pragma once

#include <QList>
#include <QString>

// An edit mask in the classic three-part form "picture;save literals;blank", for example
// "99999\-999;1;_" (five optional digits, a dash, three optional digits, the dash stored
// with the value) or "00000\-000;1;_" (every digit required).
// Picture characters: 0 digit required, 9 digit optional, # digit or sign optional,
// L letter required, l letter optional, A letter or digit required, a optional,
// C any character required, c optional, > upper case from here, < lower case, <> neither,
// \ makes the next character a literal; anything else is a literal.
class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &mask);

    bool isEmpty() const { return m_slots.isEmpty(); }
    QString mask() const { return m_mask; }
    bool savesLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }

    // The same mask for QLineEdit::setInputMask.
    QString qtInputMask() const;
    // The text an edit shows for a stored value, blanks as spaces ("12345-678", "     -   ").
    QString toEditText(const QString &stored) const;
    // The value stored for what an edit shows: with or without the literals as the mask says,
    // empty when no position was filled. Throws DatabaseError when a required position is
    // blank or a character does not fit its position.
    QString toStored(const QString &editText, const QString &fieldName = {}) const;

private:
    struct Slot
    {
        enum Kind { Literal, Digit, DigitOrSign, Letter, AlphaNum, Any } kind;
        bool required = false;
        QChar literal;
        int caseMode = 0; // 1 upper, -1 lower
    };
    bool fits(const Slot &slot, QChar c) const;

    QString m_mask;
    QList<Slot> m_slots;
    bool m_saveLiterals = true;
    QChar m_blank = u'_';
};

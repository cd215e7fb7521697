#include "platform/db/editmask.h"

#include "platform/db/databaseerror.h"

#include <QStringList>

EditMask::EditMask(const QString &mask) : m_mask(mask)
{
    // The picture may itself hold escaped ';', so split from the right.
    QString picture = mask;
    QStringList tail;
    for (int part = 0; part < 2; ++part) {
        const qsizetype semi = picture.lastIndexOf(u';');
        if (semi < 0 || (semi > 0 && picture.at(semi - 1) == u'\\'))
            break;
        tail.prepend(picture.mid(semi + 1));
        picture.truncate(semi);
    }
    if (tail.size() >= 1)
        m_saveLiterals = tail.at(0).trimmed() != QLatin1String("0");
    if (tail.size() >= 2 && !tail.at(1).isEmpty())
        m_blank = tail.at(1).at(0);

    int caseMode = 0;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        Slot s{Slot::Literal, false, QChar(), 0};
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < picture.size())
                s.literal = picture.at(++i);
            break;
        case '>':
            caseMode = 1;
            continue;
        case '<':
            if (i + 1 < picture.size() && picture.at(i + 1) == u'>') {
                ++i;
                caseMode = 0;
            } else {
                caseMode = -1;
            }
            continue;
        case '0': s = {Slot::Digit, true, QChar(), 0}; break;
        case '9': s = {Slot::Digit, false, QChar(), 0}; break;
        case '#': s = {Slot::DigitOrSign, false, QChar(), 0}; break;
        case 'L': s = {Slot::Letter, true, QChar(), 0}; break;
        case 'l': s = {Slot::Letter, false, QChar(), 0}; break;
        case 'A': s = {Slot::AlphaNum, true, QChar(), 0}; break;
        case 'a': s = {Slot::AlphaNum, false, QChar(), 0}; break;
        case 'C': s = {Slot::Any, true, QChar(), 0}; break;
        case 'c': s = {Slot::Any, false, QChar(), 0}; break;
        default:
            s.literal = c;
        }
        s.caseMode = caseMode;
        m_slots << s;
    }
}

QString EditMask::qtInputMask() const
{
    if (isEmpty())
        return {};
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
    QString out;
    int caseMode = 0;
    for (const Slot &s : m_slots) {
        if (s.caseMode != caseMode) {
            out += s.caseMode > 0 ? QStringLiteral(">") : s.caseMode < 0 ? QStringLiteral("<")
                                                                          : QStringLiteral("!");
            caseMode = s.caseMode;
        }
        switch (s.kind) {
        case Slot::Literal:
            if (qtSpecial.contains(s.literal))
                out += u'\\';
            out += s.literal;
            break;
        case Slot::Digit: out += s.required ? u'9' : u'0'; break;
        case Slot::DigitOrSign: out += u'#'; break;
        case Slot::Letter: out += s.required ? u'A' : u'a'; break;
        case Slot::AlphaNum: out += s.required ? u'N' : u'n'; break;
        case Slot::Any: out += s.required ? u'X' : u'x'; break;
        }
    }
    return out + u';' + m_blank;
}

QString EditMask::toEditText(const QString &stored) const
{
    if (isEmpty())
        return stored;
    QString out;
    qsizetype j = 0;
    for (const Slot &s : m_slots) {
        if (s.kind == Slot::Literal) {
            out += s.literal;
            // The stored copy of the literal, when the value has one.
            if (j < stored.size() && stored.at(j) == s.literal)
                ++j;
            continue;
        }
        out += j < stored.size() ? stored.at(j++) : u' ';
    }
    return out;
}

bool EditMask::fits(const Slot &s, QChar c) const
{
    switch (s.kind) {
    case Slot::Digit: return c.isDigit();
    case Slot::DigitOrSign: return c.isDigit() || c == u'+' || c == u'-';
    case Slot::Letter: return c.isLetter();
    case Slot::AlphaNum: return c.isLetterOrNumber();
    default: return true;
    }
}

QString EditMask::toStored(const QString &editText, const QString &fieldName) const
{
    if (isEmpty())
        return editText;
    QString out;
    bool anyFilled = false;
    bool missing = false;
    qsizetype j = 0;
    for (const Slot &s : m_slots) {
        const QChar c = j < editText.size() ? editText.at(j) : QChar(u' ');
        ++j;
        if (s.kind == Slot::Literal) {
            if (m_saveLiterals)
                out += s.literal;
            continue;
        }
        const bool blank = c == u' ' || c == m_blank;
        if (blank) {
            if (s.required)
                missing = true;
            out += u' ';
            continue;
        }
        if (!fits(s, c))
            missing = true;
        anyFilled = true;
        out += s.caseMode > 0 ? c.toUpper() : s.caseMode < 0 ? c.toLower() : c;
    }
    if (!anyFilled)
        return {};
    if (missing)
        throw DatabaseError(
            QStringLiteral("Valor \"%1\" incompleto ou inválido para a máscara do campo %2")
                .arg(editText.trimmed(), fieldName));
    if (!m_saveLiterals) {
        while (out.endsWith(u' '))
            out.chop(1);
    }
    return out;
}

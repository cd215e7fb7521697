#include "platform/db/displayformat.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace fmt {

const QLocale &moduleLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

namespace {

QStringList sections(const QString &picture)
{
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : picture) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

QString formatSection(const QString &section, double value, const QLocale &locale, bool sign)
{
    // First pass: where the digit placeholders are and what they ask for.
    int firstDigit = -1, lastDigit = -1, point = -1;
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool thousands = false;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
            if (point < 0) {
                if (c == u'0')
                    ++intZeros;
            } else if (c == u'0') {
                ++fracZeros;
                fracZeros += fracHashes; // a 0 after # makes those # required too
                fracHashes = 0;
            } else {
                ++fracHashes;
            }
        } else if (c == u',') {
            thousands = true;
        } else if (c == u'.' && point < 0) {
            point = i;
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = qMax(lastDigit, i);
        }
    }
    if (firstDigit < 0) {
        // No placeholder: the literal text alone.
        QString out;
        for (const QChar c : section)
            if (c != u'"' && c != u'\'')
                out += c;
        return out;
    }

    const int decimals = fracZeros + fracHashes;
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits.section(u'.', 0, 0);
    QString fracPart = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    while (fracPart.size() > fracZeros && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    if (thousands) {
        const QString sep = locale.groupSeparator();
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString number = intPart;
    if (!fracPart.isEmpty())
        number += locale.decimalPoint() + fracPart;
    // The sign is written only when the rounded value is not zero.
    if (sign && value < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        number.prepend(locale.negativeSign());

    QString out;
    quote = QChar();
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (i == firstDigit)
            out += number;
        if (i >= firstDigit && i <= lastDigit) {
            if (c == u'0' || c == u'#' || c == u',' || c == u'.')
                continue;
        }
        if (c == u',')
            continue;
        out += c;
    }
    return out;
}

} // namespace

QString formatFloat(const QString &picture, double value, const QLocale &locale)
{
    if (picture.isEmpty())
        return plainNumber(value, locale);
    const QStringList parts = sections(picture);
    if (value < 0 && parts.size() > 1 && !parts.at(1).isEmpty())
        return formatSection(parts.at(1), value, locale, false);
    if (value == 0 && parts.size() > 2 && !parts.at(2).isEmpty())
        return formatSection(parts.at(2), value, locale, false);
    return formatSection(parts.at(0), value, locale, true);
}

QString plainNumber(double value, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return l.toString(qlonglong(value));
    return l.toString(value, 'g', 15);
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString dateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    if (dateTime.time() == QTime(0, 0))
        return dateText(dateTime.date());
    return dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

} // namespace fmt

#include "platform/db/displayformat.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace fmt {

const QLocale &moduleLocale()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

namespace {

// One section of a number picture, read once: the literal text before and after the number,
// and how the number itself is written.
struct Section
{
    bool hasDigits = false;
    QString before, after; // quotes removed
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool thousands = false;
};

Section readSection(QStringView section)
{
    Section s;
    // First pass: where the digit placeholders are and what they ask for.
    int firstDigit = -1, lastDigit = -1, point = -1;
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
                    ++s.intZeros;
            } else if (c == u'0') {
                ++s.fracZeros;
                s.fracZeros += s.fracHashes; // a 0 after # makes those # required too
                s.fracHashes = 0;
            } else {
                ++s.fracHashes;
            }
        } else if (c == u',') {
            s.thousands = true;
        } else if (c == u'.' && point < 0) {
            point = i;
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = qMax(lastDigit, i);
        }
    }
    s.hasDigits = firstDigit >= 0;
    if (!s.hasDigits) {
        // No placeholder: the literal text alone.
        for (const QChar c : section)
            if (c != u'"' && c != u'\'')
                s.before += c;
        return s;
    }
    // Second pass: the literal text; the number goes where the first placeholder is.
    quote = QChar();
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString &out = i < firstDigit ? s.before : s.after;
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
        if (i >= firstDigit && i <= lastDigit && (c == u'0' || c == u'#' || c == u',' || c == u'.'))
            continue;
        if (c == u',')
            continue;
        out += c;
    }
    return s;
}

// A picture split into its sections (positive, negative, zero), each read.
struct Picture
{
    QString text;
    QList<Section> sections;
    QList<bool> empty; // a section written as nothing

    explicit Picture(const QString &picture) : text(picture)
    {
        QString current;
        QChar quote;
        const auto add = [this](const QString &section) {
            sections << readSection(section);
            empty << section.isEmpty();
        };
        for (const QChar c : picture) {
            if (!quote.isNull()) {
                current += c;
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
                current += c;
            } else if (c == u';') {
                add(current);
                current.clear();
            } else {
                current += c;
            }
        }
        add(current);
    }
};

// A screen or a report uses a few pictures for every value: each is read once.
const Picture &pictureOf(const QString &text)
{
    thread_local std::vector<std::unique_ptr<Picture>> known;
    for (const auto &p : known)
        if (p->text == text)
            return *p;
    if (known.size() >= 64)
        known.erase(known.begin());
    known.push_back(std::make_unique<Picture>(text));
    return *known.back();
}

bool hasNonZeroDigit(QStringView digits)
{
    return std::any_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= u'1' && c <= u'9'; });
}

QString formatSection(const Section &s, double value, const QLocale &locale, bool sign)
{
    if (!s.hasDigits)
        return s.before;
    const int decimals = s.fracZeros + s.fracHashes;
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype dot = decimals > 0 ? digits.indexOf(u'.') : -1;
    QString intPart = dot >= 0 ? digits.left(dot) : digits;
    QStringView fracPart = dot >= 0 ? QStringView(digits).mid(dot + 1) : QStringView();
    while (fracPart.size() > s.fracZeros && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    if (intPart == QLatin1String("0") && s.intZeros == 0)
        intPart.clear();
    while (intPart.size() < s.intZeros)
        intPart.prepend(u'0');
    if (s.thousands) {
        const QString sep = locale.groupSeparator();
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString out = s.before;
    // The sign is written only when the rounded value is not zero.
    if (sign && value < 0 && (hasNonZeroDigit(intPart) || hasNonZeroDigit(fracPart)))
        out += locale.negativeSign();
    out += intPart;
    if (!fracPart.isEmpty()) {
        out += locale.decimalPoint();
        out += fracPart;
    }
    out += s.after;
    return out;
}

} // namespace

QString formatFloat(const QString &picture, double value, const QLocale &locale)
{
    if (picture.isEmpty())
        return plainNumber(value, locale);
    const Picture &p = pictureOf(picture);
    if (value < 0 && p.sections.size() > 1 && !p.empty.at(1))
        return formatSection(p.sections.at(1), value, locale, false);
    if (value == 0 && p.sections.size() > 2 && !p.empty.at(2))
        return formatSection(p.sections.at(2), value, locale, false);
    return formatSection(p.sections.at(0), value, locale, true);
}

QString plainNumber(double value, const QLocale &locale)
{
    // Setting the option copies the locale's data: done once per locale, not per number.
    thread_local QLocale source, plain;
    thread_local bool prepared = false;
    if (!prepared || source != locale) {
        source = locale;
        plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        prepared = true;
    }
    const QLocale &l = plain;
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

#include "framework/filtro_p.h"

#include "platform/db/field.h"
#include "platform/db/numbers.h"
#include "platform/db/query.h"
#include "platform/db/updatesql.h"

#include <QLocale>
#include <QRegularExpression>

namespace filterinput {

ColumnKind columnKind(const Field *field)
{
    if (!field)
        return ColumnKind::Text;
    switch (field->kind()) {
    case FieldKind::Text:
    case FieldKind::LongText:
        return ColumnKind::Text;
    case FieldKind::Date:
    case FieldKind::DateTime:
        return ColumnKind::Date;
    case FieldKind::Number:
    case FieldKind::Blob:
        break;
    }
    return ColumnKind::Number;
}

std::optional<QDate> parseDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // The century that puts the year within fifty years of today.
        const int now = QDate::currentDate().year();
        year += now / 100 * 100;
        if (year > now + 50)
            year -= 100;
        else if (year <= now - 50)
            year += 100;
    }
    const QDate day(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::optional<QString> dateLiteral(const QString &text)
{
    const std::optional<QDate> day = parseDate(text);
    if (!day)
        return std::nullopt;
    return QStringLiteral("TO_DATE('%1','DD/MM/YYYY')")
        .arg(day->toString(QStringLiteral("dd/MM/yyyy")));
}

std::optional<QString> numberLiteral(const QString &text)
{
    const QString s = text.trimmed();
    // Read as every typed number of the module is: 1.234,5, 450,5 and 1.234 (one thousand
    // two hundred and thirty-four) whatever the host's locale.
    const std::optional<double> value = num::typed(s);
    if (!value)
        return std::nullopt;
    // Written the way SQL writes numbers; text already written so, and meaning the same number,
    // is kept digit for digit, so that no key loses precision.
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    bool ok = false;
    if (plain.match(s).hasMatch() && QLocale::c().toDouble(s, &ok) == *value && ok)
        return s.startsWith(u'+') ? s.mid(1) : s;
    return QLocale::c().toString(*value, 'g', QLocale::FloatingPointShortest);
}

QString invalidDateMessage(const QString &styleWord)
{
    return QStringLiteral("Data Inválida!\n%1 válido : DD/MM/AAAA").arg(styleWord);
}

void prepareCriteriaTable(Query *criteria, UpdateSql *update)
{
    update->setInsertSql({QStringLiteral("/* inserido para permitir inserir */")});
    update->setModifySql({QStringLiteral("/* inserido para permitir alterar */")});
    update->setDeleteSql({QStringLiteral("/* inserido para permitir excluir */")});
    criteria->setSql(QStringList{
        QStringLiteral("select rpad(' ',2) conector,"), QStringLiteral("       rpad(' ',30) campo,"),
        QStringLiteral("       rpad(' ',15) operador,"),
        QStringLiteral("       rpad(' ',40) valor1,"), QStringLiteral("       rpad(' ',40) valor2"),
        QStringLiteral("  from dual"), QStringLiteral(" where 1 = 0")});
    criteria->setCachedUpdates(true);
    criteria->setUpdateObject(update);
}

} // namespace filterinput

#include "framework/pesquisastatement.h"

#include "platform/db/sqltext.h"

namespace searchstatement {

const QStringList operators{
    QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
    QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};

QString predicado(const QString &operador, const QString &valor)
{
    const QString v = valor.trimmed();
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + sql::quoteLiteral(u'%' + v + u'%') + u' ';
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + sql::quoteLiteral(v + u'%') + u' ';
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + sql::quoteLiteral(u'%' + v) + u' ';
    return operador + u' ' + sql::quoteLiteral(v) + u' ';
}

QString conditionLine(bool textColumn, const QString &dbName, CaseMode mode,
                      const QString &operador, const QString &word)
{
    const bool like = operador == QLatin1String("Contendo") ||
                      operador == QLatin1String("Iniciado") ||
                      operador == QLatin1String("Finalizado");
    QString column = sql::quoteIdentifier(dbName);
    // Oracle turns a number or a date into text by itself for Upper/Lower and LIKE; other
    // databases want it said.
    if (!textColumn && (like || mode != CaseMode::Identical))
        column = QStringLiteral("TO_CHAR(%1)").arg(column);
    QString value = word;
    switch (mode) {
    case CaseMode::Upper:
        column = QStringLiteral("Upper(%1)").arg(column);
        value = value.toUpper();
        break;
    case CaseMode::Lower:
        column = QStringLiteral("Lower(%1)").arg(column);
        value = value.toLower();
        break;
    case CaseMode::Identical:
        break;
    }
    return QStringLiteral("WHERE ") + column + u' ' + predicado(operador, value);
}

QStringList wrappedStatement(const QString &select)
{
    return {QStringLiteral("SELECT * FROM ("), select, QStringLiteral(") T"), sql::WhereMarker,
            sql::OrderByMarker};
}

void setCondition(QStringList &lines, const QStringList &condition)
{
    qsizetype o = sql::lastMarkerLine(lines, sql::OrderByMarker);
    if (o < 0) {
        lines << sql::OrderByMarker;
        o = lines.size() - 1;
    }
    qsizetype w = sql::lastMarkerLine(lines, sql::WhereMarker);
    if (w < 0 || w > o)
        w = o;
    // Drops the old WHERE marker and condition, keeps the ORDER BY marker and the sort.
    lines.remove(w, o - w);
    QStringList insert{sql::WhereMarker};
    insert << condition;
    for (qsizetype i = 0; i < insert.size(); ++i)
        lines.insert(w + i, insert.at(i));
}

void setSort(QStringList &lines, const QString &dbName)
{
    const qsizetype o = sql::lastMarkerLine(lines, sql::OrderByMarker);
    if (o >= 0)
        lines.remove(o, lines.size() - o);
    lines << sql::OrderByMarker << QStringLiteral("ORDER BY ") + sql::quoteIdentifier(dbName);
}

} // namespace searchstatement

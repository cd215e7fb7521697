#include "entrygridstandins.h"

#include "framework/moduleservices.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/error.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/gridview.h"
#include "session/datamodule.h"
#include "widgettest.h"

#include <QWidget>

namespace standins {

Filtro2 &filtro2()
{
    static Filtro2 s;
    return s;
}

Filtro &filtro()
{
    static Filtro s;
    return s;
}

Listing &listing()
{
    static Listing s;
    return s;
}

void reset()
{
    filtro2() = Filtro2();
    filtro() = Filtro();
    listing() = Listing();
}

DbGridColumn gridColumn(const QString &field, const QString &title, int width,
                        Qt::Alignment alignment)
{
    DbGridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    c.alignment = alignment;
    return c;
}

GridViewColumn viewColumn(const QString &field)
{
    GridViewColumn c;
    c.fieldName = field;
    return c;
}

QList<QStringList> rows(Query *q)
{
    return queryRows(q);
}

namespace {

QString literal(const QString &v)
{
    return u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
}

class CriteriaDialog : public QObject, public CriteriaFilterDialog
{
public:
    explicit CriteriaDialog(QWidget *owner) : QObject(owner)
    {
        ++filtro2().created;
        ++filtro2().alive;
        filtro2().owner = owner;
        m_criteria = new Query(this, DataModule_Library->Database1);
        m_criteria->setObjectName(QStringLiteral("Q_Criterio"));
        m_criteria->setSql(QStringLiteral(
            "select rpad(' ',2) conector, rpad(' ',30) campo, rpad(' ',15) operador, "
            "rpad(' ',40) valor1, rpad(' ',40) valor2 from dual where 1 = 0"));
    }
    ~CriteriaDialog() override { --filtro2().alive; }

    Query *criteria() override { return m_criteria; }
    bool OK() const override { return m_ok; }

    void Filtro(Query *MTable) override
    {
        Filtro2 &s = filtro2();
        s.rowsAtEntry = rows(m_criteria);
        if (s.fail)
            throw Error(QStringLiteral("O filtro falhou."));
        if (s.clearRows) {
            while (!m_criteria->isEmpty()) {
                m_criteria->first();
                m_criteria->deleteRecord();
            }
        }
        for (const QStringList &r : std::as_const(s.addRows)) {
            m_criteria->append();
            for (int i = 0; i < r.size(); ++i)
                m_criteria->field(i)->setValue(r.at(i));
            m_criteria->post();
        }
        m_ok = false;
        if (!s.ok)
            return;
        // The WHERE part between the markers, the title-click sort kept after it.
        QStringList S = MTable->sql();
        QStringList T;
        const auto lastWith = [&S](const QString &marker) {
            for (qsizetype i = S.size() - 1; i > 0; --i) {
                if (S.at(i).contains(marker))
                    return i;
            }
            return qsizetype(0);
        };
        if (const qsizetype o = lastWith(sql::OrderByMarker)) {
            T = S.mid(o);
            S.erase(S.begin() + o, S.end());
        }
        if (const qsizetype w = lastWith(sql::WhereMarker))
            S.erase(S.begin() + w, S.end());
        const QList<QStringList> criteria = rows(m_criteria);
        for (int i = 0; i < criteria.size(); ++i) {
            if (i == 0)
                S << sql::WhereMarker << QStringLiteral("WHERE ");
            const QString conector = i == 0
                                         ? QString()
                                         : (criteria.at(i).at(0) == u"OU" ? QStringLiteral("OR")
                                                                          : QStringLiteral("AND"));
            S << conector + QStringLiteral("  ") + sql::quoteIdentifier(criteria.at(i).at(1)) +
                     QStringLiteral(" = ") + literal(criteria.at(i).at(3));
        }
        MTable->setSql(S + T);
        MTable->open();
        m_ok = true;
    }

private:
    Query *m_criteria;
    bool m_ok = false;
};

class ExpressionDialog : public ExpressionFilterDialog
{
public:
    ExpressionDialog()
    {
        ++filtro().created;
        ++filtro().alive;
    }
    ~ExpressionDialog() override { --filtro().alive; }

    void setSQL_MAINTABLE(const QString &sql) override { filtro().sqlMainTable = sql; }
    QString conditionText() const override { return m_condition; }
    void setConditionText(const QString &text) override
    {
        filtro().conditionIn = text;
        m_condition = text;
    }
    QString CONDICAO_EXTRA() const override { return m_extra; }
    void setCONDICAO_EXTRA(const QString &condition) override
    {
        filtro().extraIn = condition;
        m_extra = condition;
    }
    QString sortCommaText() const override { return m_sort; }
    void setSortCommaText(const QString &text) override
    {
        filtro().sortIn = text;
        m_sort = text;
    }
    QString Filtro(Query *MainTable, bool Oculto) override
    {
        standins::Filtro &s = filtro();
        s.oculto = Oculto;
        if (s.result.isEmpty())
            return sql::statementText(MainTable->sql());
        m_condition = s.conditionOut;
        m_sort = s.sortOut;
        return s.result;
    }
    int ParametersCount() const override { return int(filtro().parameters.size()); }
    QList<FilterParameter> ParametersValues() const override { return filtro().parameters; }

private:
    QString m_condition, m_extra, m_sort;
};

class ListingReport : public GridListingReport
{
public:
    explicit ListingReport(const QString &kind) : m_kind(kind) { ++listing().alive; }
    ~ListingReport() override { --listing().alive; }
    void CriaRelatorio(DbGrid *Grid) override
    {
        listing().calls << m_kind + QStringLiteral(":DbGrid:") + Grid->objectName();
    }
    void CriaRelatorio(GridView *view) override
    {
        listing().calls << m_kind + QStringLiteral(":GridView:") + view->objectName();
    }
    void CriaRelatorio(BandedGridView *view) override
    {
        listing().calls << m_kind + QStringLiteral(":BandedGridView:") + view->objectName();
    }
    void setTitle(const QString &title) override { listing().calls << "title:" + title; }
    void Preview() override { listing().calls << QStringLiteral("preview"); }

private:
    QString m_kind;
};

} // namespace

namespace {

// The stand-ins in the module's services while installed.
struct Installed
{
    ScopedServiceOverride<ServiceSlot<CriteriaFilterDialog>> filter{
        &ModuleServices::filter,
        [](QWidget *owner) { return std::make_unique<CriteriaDialog>(owner); }};
    ScopedServiceOverride<ServiceSlot<ExpressionFilterDialog>> expressionFilter{
        &ModuleServices::expressionFilter,
        [](QWidget *) { return std::make_unique<ExpressionDialog>(); }};
    ScopedServiceOverride<ServiceSlot<GridListingReport>> listing{
        &ModuleServices::listing,
        [](QWidget *) { return std::make_unique<ListingReport>(QStringLiteral("Listagem5")); }};
    ScopedServiceOverride<ServiceSlot<GridListingReport>> olderListing{
        &ModuleServices::olderListing,
        [](QWidget *) { return std::make_unique<ListingReport>(QStringLiteral("Listagem")); }};
};

std::unique_ptr<Installed> &installed()
{
    static std::unique_ptr<Installed> in;
    return in;
}

} // namespace

void install()
{
    installed() = std::make_unique<Installed>();
}

void uninstall()
{
    installed().reset();
}

} // namespace standins

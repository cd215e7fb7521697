#include "framework/browseservices.h"

#include "framework/filtroglobal.h"
#include "framework/filtroglobal2.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/updatesql.h"
#include "platform/error.h"
#include "session/datamodule.h"

namespace BrowseServices {
namespace {

struct Registry
{
    FiltroGlobal2Factory filtroGlobal2;
    FiltroGlobalFactory filtroGlobal;
    ListingFactory listagem5;
    ListingFactory listagem;
};

Registry &registry()
{
    static Registry r;
    return r;
}

template <class F> auto createFrom(const F &factory, QWidget *owner, const char *what)
{
    if (!factory)
        throw Error(
            QStringLiteral("%1 não está disponível neste módulo.").arg(QString::fromUtf8(what)));
    auto made = factory(owner);
    if (!made)
        throw Error(QStringLiteral("%1 não pôde ser criado.").arg(QString::fromUtf8(what)));
    return made;
}

} // namespace

void setFiltroGlobal2Factory(FiltroGlobal2Factory factory)
{
    registry().filtroGlobal2 = std::move(factory);
}

void setFiltroGlobalFactory(FiltroGlobalFactory factory)
{
    registry().filtroGlobal = std::move(factory);
}

void setListagem5Factory(ListingFactory factory)
{
    registry().listagem5 = std::move(factory);
}

void setListagemFactory(ListingFactory factory)
{
    registry().listagem = std::move(factory);
}

std::unique_ptr<FiltroGlobal2Dialog> createFiltroGlobal2(QWidget *owner)
{
    if (!registry().filtroGlobal2)
        return std::make_unique<TF_FiltroGlobal2>(owner);
    return createFrom(registry().filtroGlobal2, owner, "O filtro");
}

std::unique_ptr<FiltroGlobalDialog> createFiltroGlobal(QWidget *owner)
{
    if (!registry().filtroGlobal)
        return std::make_unique<TF_FiltroGlobal>(owner);
    return createFrom(registry().filtroGlobal, owner, "O filtro");
}

std::unique_ptr<GridListingReport> createListagem5(QWidget *owner)
{
    return createFrom(registry().listagem5, owner, "A listagem");
}

std::unique_ptr<GridListingReport> createListagem(QWidget *owner)
{
    return createFrom(registry().listagem, owner, "A listagem");
}

} // namespace BrowseServices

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

QString statementText(const Query *q)
{
    QString text;
    for (const QString &line : q->sql())
        text += line + u'\n';
    return text;
}

namespace {

bool needsQuotes(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() <= u' ' || c == u'"' || c == u',')
            return true;
    }
    return false;
}

} // namespace

QString toCommaText(const QStringList &items)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString &s : items) {
        if (needsQuotes(s))
            out << sql::quoteIdentifier(s); // comma text quotes an entry as SQL quotes a name
        else
            out << s;
    }
    return out.join(u',');
}

QStringList fromCommaText(const QString &text)
{
    QStringList items;
    const int n = int(text.size());
    int i = 0;
    const auto skipBlanks = [&] {
        while (i < n && text.at(i).unicode() <= u' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && text.at(i).unicode() > u' ' && text.at(i) != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipBlanks();
        if (i < n && text.at(i) == u',') {
            if (i + 1 == n)
                items << QString();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

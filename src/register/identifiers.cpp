/*
 * Checks the identifiers of a rural property by their form and, for the CAR, against the state
 * table. The work is split in two layers: carProblem, cibProblem and incraCodeInForm classify a
 * value, and the check functions turn the result into a message for the user. The check functions
 * take the typed value apart again to quote the faulty piece, so both layers must read it by the
 * same rules. The state lookups return pointers into one constant table, which stay valid and can
 * be compared with each other.
 */
#include "register/identifiers.h"

#include <QRegularExpression>

namespace identifiers {
namespace {

// IBGE's state codes: the first two digits of every municipality code of the state.
const State kStates[] = {
    {"RO", 11, "Rondônia"},         {"AC", 12, "Acre"},
    {"AM", 13, "Amazonas"},         {"RR", 14, "Roraima"},
    {"PA", 15, "Pará"},             {"AP", 16, "Amapá"},
    {"TO", 17, "Tocantins"},        {"MA", 21, "Maranhão"},
    {"PI", 22, "Piauí"},            {"CE", 23, "Ceará"},
    {"RN", 24, "Rio Grande do Norte"}, {"PB", 25, "Paraíba"},
    {"PE", 26, "Pernambuco"},       {"AL", 27, "Alagoas"},
    {"SE", 28, "Sergipe"},          {"BA", 29, "Bahia"},
    {"MG", 31, "Minas Gerais"},     {"ES", 32, "Espírito Santo"},
    {"RJ", 33, "Rio de Janeiro"},   {"SP", 35, "São Paulo"},
    {"PR", 41, "Paraná"},           {"SC", 42, "Santa Catarina"},
    {"RS", 43, "Rio Grande do Sul"}, {"MS", 50, "Mato Grosso do Sul"},
    {"MT", 51, "Mato Grosso"},      {"GO", 52, "Goiás"},
    {"DF", 53, "Distrito Federal"},
};

// The state must not be null. The names are UTF-8 because of their accents: MT gives "Mato Grosso
// (MT)".
QString stateName(const State *s)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(s->name), QLatin1String(s->uf));
}

// Crockford's base 32: digits and letters without I, L, O and U.
const QString kBase32 = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");

// Separators people type inside printed numbers.
QString withoutSeparators(const QString &text)
{
    QString out;
    // Separators go wherever they stand, not just in their printed places: "0.000.001-9" gives
    // "00000019".
    for (const QChar c : text)
        if (c != u'.' && c != u'-' && c != u'/' && !c.isSpace())
            out += c;
    return out;
}

} // namespace

const State *stateByUf(const QString &uf)
{
    const QString key = uf.trimmed().toUpper();
    for (const State &s : kStates)
        if (key == QLatin1String(s.uf))
            return &s;
    return nullptr;
}

// Codes between the listed ones, such as 20, name no state. Neither does 0, which toInt gives for
// text that is no number.
const State *stateByIbge(int code)
{
    for (const State &s : kStates)
        if (s.ibge == code)
            return &s;
    return nullptr;
}

// The tests run from form to meaning and the first that fails decides. Each later one relies on
// the earlier: the captures exist only after a match, and the state's code only after the state is
// found.
CarProblem carProblem(const QString &car, const QString &propertyUf)
{
    QString text = car.trimmed().toUpper();
    if (text.isEmpty())
        return CarProblem::None;
    // The receipt prints the hexadecimal part in groups of four separated by dots.
    static const QRegularExpression form(QStringLiteral(
        "^([A-Z]{2})\\s*-\\s*([0-9]{7})\\s*-\\s*((?:[0-9A-F]{4}[.\\s]?){7}[0-9A-F]{4})$"));
    // Seven groups of four with an optional separator and an eighth without one make 32
    // hexadecimal digits, so the part passes undivided as well as in groups.
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return CarProblem::Form;
    const State *state = stateByUf(m.captured(1));
    if (!state)
        return CarProblem::UnknownState;
    // For "MT-3550308-..." this compares 35 with the 51 of MT and reports the municipality.
    if (m.captured(2).left(2).toInt() != state->ibge)
        return CarProblem::MunicipalityState;
    // An empty or unknown property state gives nullptr and skips the comparison. Both pointers
    // come from the same table, so comparing addresses compares states.
    const State *property = stateByUf(propertyUf);
    if (property && property != state)
        return CarProblem::PropertyState;
    return CarProblem::None;
}

QString checkCar(const QString &car, const QString &propertyUf)
{
    // Kept in the user's own case for the messages; stateByUf ignores case anyway.
    const QString text = car.trimmed();
    switch (carProblem(car, propertyUf)) {
    case CarProblem::None:
        return {};
    case CarProblem::Form:
        return QStringLiteral(
                   "O número do CAR \"%1\" não está na forma do recibo de inscrição: a sigla do "
                   "estado, o código IBGE do município (7 algarismos) e 32 caracteres "
                   "hexadecimais (0 a 9 e A a F), separados por hífen, como "
                   "MT-5107602-05167E4EAE90824532E12FA3A8647F54.")
            .arg(text);
    case CarProblem::UnknownState:
        return QStringLiteral("O número do CAR começa com \"%1\", que não é a sigla de um estado "
                              "brasileiro.")
            .arg(text.left(2).toUpper());
    case CarProblem::MunicipalityState: {
        // Not null here: carProblem reports the municipality only after it has found this state.
        const State *state = stateByUf(text.left(2));
        // Takes the seven digits out again, spaces around the hyphens included: "MT - 3550308 -
        // 0516..." loses its letters and hyphens, is trimmed and gives "3550308".
        const QString municipality = text.mid(2).remove(u'-').trimmed().left(7);
        const State *other = stateByIbge(municipality.left(2).toInt());
        return QStringLiteral("No número do CAR, o código de município %1 não é de %2: %3")
            .arg(municipality, stateName(state),
                 other ? QStringLiteral("é de %1.").arg(stateName(other))
                       : QStringLiteral("não começa pelo código IBGE de nenhum estado."));
    }
    // carProblem gives this result only when both states were found, so neither lookup returns
    // null.
    case CarProblem::PropertyState:
        return QStringLiteral("O CAR é de %1, mas a propriedade está em %2 (UF do CEP).")
            .arg(stateName(stateByUf(text.left(2))), stateName(stateByUf(propertyUf)));
    }
    return {};
}

CibProblem cibProblem(const QString &cib)
{
    const QString text = withoutSeparators(cib.trimmed().toUpper());
    if (text.isEmpty())
        return CibProblem::None;
    // Characters are tested before the length, so "12U" is reported for its U and not for being
    // short.
    for (const QChar c : text)
        // The decoding rule reads I and L as 1 and O as 0.
        if (!kBase32.contains(c) && c != u'I' && c != u'L' && c != u'O')
            return CibProblem::Character;
    // Seven characters and the check character, counted without separators.
    if (text.size() != 8)
        return CibProblem::Length;
    return CibProblem::None;
}

QString checkCib(const QString &cib)
{
    const QString text = cib.trimmed();
    switch (cibProblem(cib)) {
    case CibProblem::None:
        return {};
    // Looks for the first offending character with the same test as cibProblem. The two conditions
    // must change together, or no character would be found to show. It is shown in upper case.
    case CibProblem::Character: {
        QChar bad;
        for (const QChar c : withoutSeparators(text.toUpper()))
            if (!kBase32.contains(c) && c != u'I' && c != u'L' && c != u'O') {
                bad = c;
                break;
            }
        // Both texts go into one arg call, so a "%2" typed by the user is not replaced.
        return QStringLiteral("O NIRF/CIB \"%1\" tem o caractere \"%2\", que não faz parte do "
                              "código da Receita Federal (algarismos e letras, sem a letra U).")
            .arg(text, QString(bad));
    }
    case CibProblem::Length:
        return QStringLiteral("O NIRF/CIB \"%1\" não tem a forma do código da Receita Federal: "
                              "sete caracteres e um dígito verificador, como 0.000.001-9.")
            .arg(text);
    }
    return {};
}

bool incraCodeInForm(const QString &code)
{
    const QString text = withoutSeparators(code.trimmed());
    static const QRegularExpression digits(QStringLiteral("^[0-9]{13}$"));
    return text.isEmpty() || digits.match(text).hasMatch();
}

QString checkIncra(const QString &code)
{
    if (incraCodeInForm(code))
        return {};
    return QStringLiteral("O código do imóvel no INCRA \"%1\" deve ter 13 algarismos, na forma "
                          "000.000.000.000-0 (o código do imóvel impresso no CCIR).")
        .arg(code.trimmed());
}

} // namespace identifiers

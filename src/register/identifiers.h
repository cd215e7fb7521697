#pragma once

#include <QString>

// The public forms of a rural property's identifiers, checked where they are typed. Each check
// gives the doubt it has about a value in the user's words, or an empty text when it has none;
// an empty value raises no doubt (the fields are optional).
namespace identifiers {

// A Brazilian state: its abbreviation, the IBGE code that opens its municipalities' codes and
// its name.
struct State
{
    const char *uf;
    int ibge;
    const char *name;
};

// The state of an abbreviation (any case) or of an IBGE state code; nullptr when none.
const State *stateByUf(const QString &uf);
const State *stateByIbge(int code);

enum class CarProblem {
    None,
    Form,            // not UF-1234567-<32 hexadecimal characters>
    UnknownState,    // the letters name no state
    MunicipalityState, // the municipality code belongs to another state
    PropertyState,   // the property lies in another state (UF of its postal code)
};
// The number of the rural environmental register as its receipt prints it:
// "MT-5107602-05167E4EAE90824532E12FA3A8647F54" (the hexadecimal part also in groups of four
// separated by dots). `propertyUf` is the property's state; empty when unknown.
CarProblem carProblem(const QString &car, const QString &propertyUf);
QString checkCar(const QString &car, const QString &propertyUf);

enum class CibProblem {
    None,
    Length,    // not seven characters and a check character
    Character, // a character outside the base-32 alphabet
};
// The property's number at the Receita Federal (NIRF, now CIB): seven characters of Crockford's
// base 32 and a check character, as 0.000.001-9 or 12AB34C-8. Numeric NIRFs are CIBs; the
// decoding rule takes i and l as 1 and o as 0.
CibProblem cibProblem(const QString &cib);
QString checkCib(const QString &cib);

// The property's code in the INCRA rural register (SNCR), printed on the CCIR: thirteen digits,
// as 950.041.002.925-0.
bool incraCodeInForm(const QString &code);
QString checkIncra(const QString &code);

} // namespace identifiers

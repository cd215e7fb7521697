#pragma once

#include <QString>
#include <optional>

// How the module tells and reads numbers: one list of the types that hold a number already,
// and one reading of typed text, the same for a parameter and for a field.
namespace num {

// A QVariant of this type holds a number (no text to read).
bool isNumberType(int metaTypeId);
// ... a whole number.
bool isWholeNumberType(int metaTypeId);

// A number as the user types it, read the module's way whatever the host's locale is: as the
// module's Brazilian Portuguese writes it first ("1.234,5"; "1.234" is one thousand two hundred
// and thirty-four), then, for text that reading refuses, as SQL writes it ("1234.5"). Empty
// when the text is no finite number.
std::optional<double> typed(const QString &text);

// A number as the database sends it in text ("1234.5", "-1e-300"). Empty when it is none.
std::optional<double> stored(const QString &text);

} // namespace num

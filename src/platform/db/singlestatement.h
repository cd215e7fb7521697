#pragma once

#include <QString>

namespace sql {

// True when `text` can only be read as one statement, by Oracle and by PostgreSQL alike: no
// ';' stands outside string literals, quoted names and comments. Where a ';' is inside one of
// those, the text must also hold nothing on which the two databases' readings of where a
// literal or comment ends could differ (a backslash, a '$', a comment opened inside a comment).
bool isSingleStatement(const QString &text);

} // namespace sql

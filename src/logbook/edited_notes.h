#pragma once

#include <QString>

namespace velmo
{

// The notes an edit form's notes field stands for. The field shows every paragraph separator, CR LF and lone
// CR of the stored notes as a line break, and gives it back as a line feed: `put` is the field's text as the
// form filled it from `stored`, `shown` its text now. What the operator left as it was keeps its stored
// characters, line breaks included; what they typed, pasted or set is taken as the field gives it. A stored
// value the field shows only in part (past the contact rules) has no such match: then the text is the
// field's.
QString notesAsEdited(const QString& stored, const QString& put, const QString& shown);

} // namespace velmo

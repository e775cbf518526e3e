#pragma once

#include <QString>

// Field checks the teacher, staff and parent validators share (the student checks differ).
namespace ImportChecks {

// The text with every character that is not an ASCII decimal digit removed.
QString digits(const QString& text);
// At least ten digits, whatever else the text holds; there is no upper bound.
bool validMobile(const QString& text);
// Something without "@", "@", something without "@", ".", one more character that is not "@"; anything may
// follow.
bool validEmail(const QString& text);

}  // namespace ImportChecks

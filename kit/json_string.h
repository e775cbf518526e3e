#pragma once

#include <QByteArray>
#include <QStringView>

// One text as compact JSON, written straight from its UTF-16 form: the box store keeps texts of megabytes
// (classroom snapshots) and would otherwise turn each into UTF-8, a JSON value and its text in turn.
// Only the box store and the JSON writer include this.

namespace kit {

// The same bytes as compactJson of the text's JSON string. Throws JsonError for a lone surrogate (the
// UTF-8 form of such a text is not the text any more).
QByteArray compactJsonString(QStringView text);

}  // namespace kit

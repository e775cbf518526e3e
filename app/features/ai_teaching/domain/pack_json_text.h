#pragma once

#include "kit/json.h"

#include <QString>

// The text of a lesson-pack JSON value as the pack's readers take it: a string as it is, null as "",
// numbers and booleans as written ("5", "2.5", "true"), lists and maps as "[a, b]" and "{k: v}".
QString packJsonText(const kit::OrderedJson& value);

// The text of member `key` of `object`; a missing member counts as "".
QString packJsonMemberText(const kit::OrderedJson& object, const char* key);

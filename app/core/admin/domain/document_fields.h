#pragma once

#include "cloud/value.h"

#include <QString>
#include <QStringList>

#include <optional>

// Typed reads of stored documents: absent or null is no value; a value of another type throws
// std::runtime_error, so a damaged record fails its decoding instead of reading as something else.
namespace document_fields {

std::optional<QString> optionalText(const cloud::Map& data, const QString& key);
QStringList textList(const cloud::Map& data, const QString& key);
std::optional<cloud::Timestamp> optionalTimestamp(const cloud::Map& data, const QString& key);
std::optional<bool> optionalBool(const cloud::Map& data, const QString& key);

cloud::Array textArray(const QStringList& texts);

}  // namespace document_fields

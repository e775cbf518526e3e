#pragma once

#include "kit/json.h"

#include <QString>

#include <optional>

// The JSON files of a lesson pack folder, found as Windows finds them (any case of the name).
namespace lesson_pack_files {

// The path of `name` in `packFolder`, or none when there is no such file.
std::optional<QString> find(const QString& packFolder, const QString& name);

// The whole file decoded; throws std::runtime_error when it cannot be read or is not JSON.
kit::OrderedJson read(const QString& path);

}  // namespace lesson_pack_files

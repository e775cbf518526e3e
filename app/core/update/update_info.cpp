#include "core/update/update_info.h"

#include "cloud/value.h"
#include "core/update/app_version.h"

#include <stdexcept>

namespace {

// A text field; missing and null both read as absent.
std::optional<QString> optionalText(const cloud::Map& data, const QString& key) {
  const cloud::Value* v = data.find(key);
  if (!v || v->isNull()) return std::nullopt;
  if (!v->isString()) {
    throw std::invalid_argument(QStringLiteral("field \"%1\" is not a text").arg(key).toStdString());
  }
  return v->toString();
}

}  // namespace

std::optional<UpdateInfo> UpdateInfo::fromLatestConfig(const cloud::Map& data) {
  if (data.isEmpty()) return std::nullopt;
  const auto version = optionalText(data, QStringLiteral("windowsVersion"));
  const auto url = optionalText(data, QStringLiteral("windowsUrl"));
  if (!version || !url || url->isEmpty()) return std::nullopt;
  if (!AppVersion::_isNewer(*version)) return std::nullopt;
  const auto minVersion = optionalText(data, QStringLiteral("windowsMinVersion"));
  // Only the yes/no value true forces the update; a text "true" does not.
  const cloud::Value* flag = data.find(QStringLiteral("mandatory"));
  const bool forced = flag && flag->type() == cloud::Value::Type::Boolean && flag->toBool();
  const bool mandatory =
      (minVersion && !minVersion->isEmpty() && AppVersion::_isNewer(*minVersion)) || forced;
  const auto notes = optionalText(data, QStringLiteral("notes"));
  return UpdateInfo{*version, *url, mandatory, notes.value_or(QString())};
}

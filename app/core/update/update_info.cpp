/*
 * Reads the release document into an offer, giving up at the first condition that rules one out.
 */
#include "core/update/update_info.h"

#include "cloud/value.h"
#include "core/cloud/document_reader.h"
#include "core/update/app_version.h"

std::optional<UpdateInfo> UpdateInfo::fromLatestConfig(const cloud::Map& data) {
  if (data.isEmpty()) return std::nullopt;
  const DocumentReader in(data);
  const auto version = in.text(QStringLiteral("windowsVersion"));
  const auto url = in.text(QStringLiteral("windowsUrl"));
  if (!version || !url || url->isEmpty()) return std::nullopt;
  // An equal or older version ends here, so the mandatory flag alone forces nothing.
  if (!AppVersion::_isNewer(*version)) return std::nullopt;
  const auto minVersion = in.text(QStringLiteral("windowsMinVersion"));
  // Only the yes/no value true forces the update; a text "true" does not.
  const cloud::Value* flag = data.find(QStringLiteral("mandatory"));
  const bool forced = flag && flag->type() == cloud::Value::Type::Boolean && flag->toBool();
  // Either a minimum above this build or the flag is enough: for build 3.0.4 a minimum of 3.0.5
  // forces the update, one of 3.0.4 does not.
  const bool mandatory =
      (minVersion && !minVersion->isEmpty() && AppVersion::_isNewer(*minVersion)) || forced;
  const auto notes = in.text(QStringLiteral("notes"));
  return UpdateInfo{*version, *url, mandatory, notes.value_or(QString())};
}

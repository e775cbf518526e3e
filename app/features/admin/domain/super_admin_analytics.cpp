/*
 * Turns the dashboard counts into JSON text and back. Both directions walk one table of keys and
 * member pointers, so they cannot disagree on a key.
 */
#include "features/admin/domain/super_admin_analytics.h"

#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>

namespace {

using Field = qint64 SuperAdminAnalytics::*;

// A new count needs a row here and a larger array size; without the row it is neither written nor
// read.
constexpr std::array<std::pair<const char*, Field>, 8> kFields{{
    {"totalSchools", &SuperAdminAnalytics::totalSchools},
    {"activeSchools", &SuperAdminAnalytics::activeSchools},
    {"totalAdmins", &SuperAdminAnalytics::totalAdmins},
    {"totalStudents", &SuperAdminAnalytics::totalStudents},
    {"totalTeachers", &SuperAdminAnalytics::totalTeachers},
    {"totalParents", &SuperAdminAnalytics::totalParents},
    {"totalHostels", &SuperAdminAnalytics::totalHostels},
    {"totalLibraries", &SuperAdminAnalytics::totalLibraries},
}};

}  // namespace

QString SuperAdminAnalytics::toJson() const {
  kit::OrderedJson json = kit::OrderedJson::object();
  for (const auto& [key, field] : kFields) json[key] = this->*field;
  return QString::fromUtf8(kit::compactJson(json));
}

std::optional<SuperAdminAnalytics> SuperAdminAnalytics::fromJson(const QString& text) {
  const std::optional<kit::OrderedJson> json = kit::parseJson(text.toUtf8());
  if (!json || !json->is_object()) return std::nullopt;
  SuperAdminAnalytics record;
  for (const auto& [key, field] : kFields) {
    const auto it = json->find(key);
    if (it == json->end() || it->is_null()) continue;
    // A fraction, even 3.0, is refused here, as is a number in quotes.
    if (!it->is_number_integer()) return std::nullopt;
    // The parser stores non-negative whole numbers as unsigned, so 9223372036854775808 would pass
    // as an integer; the range check refuses it instead of letting the cast turn it negative.
    if (it->is_number_unsigned()) {
      const quint64 value = it->get<quint64>();
      if (value > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
      record.*field = static_cast<qint64>(value);
    } else {
      record.*field = it->get<qint64>();
    }
  }
  return record;
}

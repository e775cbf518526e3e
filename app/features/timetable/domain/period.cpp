/*
 * Turns one slot of a school day into JSON and back, and answers questions about its clock times.
 * The file-local readers check each member's presence and type and throw through one shared
 * function, so fromJson returns a whole period or none. Clock members are held to the range of
 * int, not to 24 hours or 60 minutes.
 */
#include "features/timetable/domain/period.h"

#include "kit/clock.h"
#include "kit/date_time.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

// An empty name gives false: a period without a teacher does not count as the AI teacher's here.
bool isTaughtByAiTeacher(const QString& teacherName) {
  return teacherName.trimmed() == QLatin1String(kAiTeacherName);
}

namespace {

[[noreturn]] void periodUnreadable(const char* key) {
  throw kit::JsonError(QStringLiteral("period member \"%1\" is missing or of the wrong type").arg(key));
}

int periodInt(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  // Signed and unsigned integers both pass this test; 8.0 is a floating-point number and throws.
  if (it == json.end() || !it->is_number_integer()) periodUnreadable(key);
  // A number beyond int would overflow the minute arithmetic: such a week is as unreadable as a text.
  if (it->is_number_unsigned()) {
    // Compared while still unsigned: 18446744073709551615 read as qint64 would become -1 and pass
    // the signed check below.
    if (it->get<quint64>() > static_cast<quint64>(std::numeric_limits<int>::max())) periodUnreadable(key);
    return static_cast<int>(it->get<quint64>());
  }
  const qint64 v = it->get<qint64>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) periodUnreadable(key);
  return static_cast<int>(v);
}

QString periodText(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) periodUnreadable(key);
  return QString::fromStdString(it->get<std::string>());
}

// Missing and null both give an empty text, which toJson then writes as "". A number or a list
// still throws.
QString periodOptionalText(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return QString();
  if (!it->is_string()) periodUnreadable(key);
  return QString::fromStdString(it->get<std::string>());
}

bool periodFlag(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return false;
  // 0, 1 and "true" are not booleans in JSON, so they throw instead of being converted.
  if (!it->is_boolean()) periodUnreadable(key);
  return it->get<bool>();
}

// Pads to at least two digits and never cuts: 5 gives "05", 125 gives "125".
QString clockDigits(int v) {
  return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

Period Period::fromJson(const kit::OrderedJson& json) {
  if (!json.is_object()) throw kit::JsonError(QStringLiteral("a period is not a JSON object"));
  Period p;
  p.number = periodInt(json, "number");
  p.subject = periodText(json, "subject");
  p.teacherName = periodOptionalText(json, "teacherName");
  p.startHour = periodInt(json, "startHour");
  p.startMinute = periodInt(json, "startMinute");
  p.endHour = periodInt(json, "endHour");
  p.endMinute = periodInt(json, "endMinute");
  p.isBreak = periodFlag(json, "isBreak");
  p.isAssembly = periodFlag(json, "isAssembly");
  p.isGame = periodFlag(json, "isGame");
  p.isExam = periodFlag(json, "isExam");
  p.room = periodOptionalText(json, "room");
  return p;
}

kit::OrderedJson Period::toJson() const {
  // The object keeps insertion order, so moving an assignment below changes the stored text.
  kit::OrderedJson j = kit::OrderedJson::object();
  j["number"] = number;
  j["subject"] = subject.toStdString();
  j["teacherName"] = teacherName.toStdString();
  j["startHour"] = startHour;
  j["startMinute"] = startMinute;
  j["endHour"] = endHour;
  j["endMinute"] = endMinute;
  j["isBreak"] = isBreak;
  j["isAssembly"] = isAssembly;
  j["isGame"] = isGame;
  j["isExam"] = isExam;
  j["room"] = room.toStdString();
  return j;
}

QString Period::startTime() const {
  return clockDigits(startHour) + QLatin1Char(':') + clockDigits(startMinute);
}

QString Period::endTime() const {
  return clockDigits(endHour) + QLatin1Char(':') + clockDigits(endMinute);
}

QString Period::duration() const {
  // 08:05 to 08:50 is 530 - 485 = 45. The 64-bit arithmetic is needed because an hour near the
  // limit of int overflows once multiplied by 60.
  const qint64 minutes = (qint64{endHour} * 60 + endMinute) - (qint64{startHour} * 60 + startMinute);
  return QString::number(minutes) + QStringLiteral("min");
}

bool Period::isLab() const {
  return room.toLower().contains(QLatin1String("lab"));
}

bool Period::isCurrentPeriod() const {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Both bounds carry now's fraction of a second, so whole seconds decide.
  const qint64 second = qint64{now.hour()} * 3600 + now.minute() * 60 + now.second();
  // For 08:05 to 08:50 the bounds are 29100 and 31800, so seconds 29101 to 31799 count as inside.
  // A slot that ends before it starts is never current.
  const qint64 start = (qint64{startHour} * 60 + startMinute) * 60;
  const qint64 end = (qint64{endHour} * 60 + endMinute) * 60;
  return second > start && second < end;
}

// The list is taken by value, so sorting leaves the caller's order alone.
QList<Period> periodsInStartOrder(QList<Period> periods) {
  std::stable_sort(periods.begin(), periods.end(), [](const Period& a, const Period& b) {
    return a.startHour * 60 + a.startMinute < b.startHour * 60 + b.startMinute;
  });
  return periods;
}

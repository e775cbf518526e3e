/*
 * Converts one record of the teaching log between its JSON form and its typed form, and derives
 * the chapter key, accuracy and calendar day that the figures are built on. fromJson reads through
 * small member helpers that treat null like a missing member and throw on a wrong type. Whether a
 * time was written with a zone is not a member of its own: it is worked out from the text on
 * reading and decides the form of the text on writing.
 */
#include "features/ai_teaching/domain/chapter_teaching_log.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The pointer returned points into `json` and is valid only as long as that value lives unchanged.
const kit::OrderedJson* memberOf(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

QString nameMember(const kit::OrderedJson& json, const char* key) {
  const kit::OrderedJson* v = memberOf(json, key);
  if (!v) return {};
  if (!v->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  return QString::fromStdString(v->get<std::string>());
}

// Drops the fraction towards zero and holds the result within int, because casting a double
// outside that range is undefined: 2.9 gives 2, -2.9 gives -2, 1e12 gives the largest int, and NaN
// gives 0.
int cutToInt(double value) {
  if (std::isnan(value)) return 0;
  const double cut = std::trunc(value);
  if (cut >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (cut <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(cut);
}

std::optional<int> countMember(const kit::OrderedJson& json, const char* key) {
  const kit::OrderedJson* v = memberOf(json, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer() || v->is_number_unsigned()) {
    // The library counts unsigned numbers as integers too, so they are singled out first; a value
    // beyond the signed 64-bit range would otherwise turn negative before it is clamped.
    if (v->is_number_unsigned()) {
      const quint64 u = v->get<quint64>();
      return u > static_cast<quint64>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(u);
    }
    const qint64 i = v->get<qint64>();
    return static_cast<int>(
        std::clamp<qint64>(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  if (v->is_number_float()) return cutToInt(v->get<double>());
  throw std::invalid_argument(std::string("\"") + key + "\" is not a number");
}

// Whether the time part of an ISO text (after "T" or the blank that follows the date) names a zone.
bool namesZone(const QString& text) {
  const QString t = text.trimmed();
  qsizetype timeStart = -1;
  // Starts past the eight characters of the shortest full date, such as 20240301, and looks for
  // the separator, so the dashes of a date are not taken for an offset. In
  // "2024-03-01T10:00+05:30" the "T" is at index 10 and the "+" after it names a zone; a date
  // alone has no time part and names none.
  for (qsizetype i = 8; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c == u'T' || c == u't' || c == u' ') {
      timeStart = i + 1;
      break;
    }
  }
  if (timeStart < 0) return false;
  const QStringView time = QStringView(t).mid(timeStart);
  return time.contains(u'Z') || time.contains(u'z') || time.contains(u'+') || time.contains(u'-');
}

}  // namespace

QString ChapterTeachingLog::chapterKey() const {
  return subject + QStringLiteral(" \u00B7 ") + chapterTitle;
}

std::optional<double> ChapterTeachingLog::accuracy() const {
  if (quizTotal == 0) return std::nullopt;
  return static_cast<double>(quizCorrect) / static_cast<double>(quizTotal);
}

// A time written with a zone keeps its UTC day whatever the PC's own zone: 20:00Z on 1 March
// counts for 1 March, even where local clocks already show 2 March.
QDate ChapterTeachingLog::completedDay() const {
  if (!completedAtUtc) return completedAt.toQDate();
  return QDateTime::fromMSecsSinceEpoch(completedAt.toUtcMillis(), QTimeZone::utc()).date();
}

kit::OrderedJson ChapterTeachingLog::toJson() const {
  kit::OrderedJson json = kit::OrderedJson::object();
  json["className"] = className.toStdString();
  json["subject"] = subject.toStdString();
  json["chapterTitle"] = chapterTitle.toStdString();
  // The flag itself is not stored; fromJson finds it again from the form of this text.
  json["completedAt"] = (completedAtUtc ? completedAt.toUtcIso8601() : completedAt.toIso8601()).toStdString();
  json["minutesSpent"] = minutesSpent;
  json["quizCorrect"] = quizCorrect;
  json["quizTotal"] = quizTotal;
  json["pagesRead"] = pagesRead ? kit::OrderedJson(*pagesRead) : kit::OrderedJson(nullptr);
  return json;
}

// Checks types but not ranges: negative counts, or more right answers than questions, pass through
// as they are.
ChapterTeachingLog ChapterTeachingLog::fromJson(const kit::OrderedJson& json, const kit::LocalDateTime& now) {
  if (!json.is_object()) throw std::invalid_argument("a record is not an object");
  ChapterTeachingLog log;
  log.className = nameMember(json, "className");
  log.subject = nameMember(json, "subject");
  log.chapterTitle = nameMember(json, "chapterTitle");
  // Set first, so a missing or unreadable time keeps `now` with the zone flag false; the flag
  // changes only together with a time that was parsed.
  log.completedAt = now;
  if (const kit::OrderedJson* at = memberOf(json, "completedAt")) {
    if (!at->is_string()) throw std::invalid_argument("\"completedAt\" is not a text");
    const QString text = QString::fromStdString(at->get<std::string>());
    if (const std::optional<kit::LocalDateTime> parsed = kit::LocalDateTime::parseLenient(text)) {
      log.completedAt = *parsed;
      log.completedAtUtc = namesZone(text);
    }
  }
  log.minutesSpent = countMember(json, "minutesSpent").value_or(0);
  log.quizCorrect = countMember(json, "quizCorrect").value_or(0);
  log.quizTotal = countMember(json, "quizTotal").value_or(0);
  // Stays optional where the other counts fall back to 0, so that "not recorded" differs from zero
  // pages and is written back as null.
  log.pagesRead = countMember(json, "pagesRead");
  return log;
}

/*
 * Turns the generator's stored lists into JSON text and back, and keeps the generated weeks in a
 * list searched by class name. Reading goes from the text through one shared list reader to the
 * fromJson of each record; a wrong shape is signalled there by throwing kit::JsonError, and the
 * list reader is where that exception ends and becomes an empty list. Writing takes the opposite
 * path through toJson.
 */
#include "features/timetable/domain/generator_records.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace {

[[noreturn]] void generatorRecordUnreadable(const char* key) {
  throw kit::JsonError(QStringLiteral("generator record member \"%1\" is of the wrong type").arg(key));
}

// The pointer goes into `json` and is good only while that lives. A member stored as JSON null
// still counts as present, so the callers' type checks reject it instead of using the default.
const kit::OrderedJson* generatorMember(const kit::OrderedJson& json, const char* key) {
  const auto it = json.find(key);
  return it == json.end() ? nullptr : &*it;
}

QString generatorText(const kit::OrderedJson& json, const char* key) {
  const kit::OrderedJson* v = generatorMember(json, key);
  if (!v) return QString();
  if (!v->is_string()) generatorRecordUnreadable(key);
  return QString::fromStdString(v->get<std::string>());
}

// Looking up a key in a JSON value that is no object simply finds nothing, so without this check
// an element such as 7 would read as a record full of defaults.
void requireGeneratorObject(const kit::OrderedJson& json) {
  if (!json.is_object()) throw kit::JsonError(QStringLiteral("a generator record is not a JSON object"));
}

template <class Record, class Read>
QList<Record> generatorListFromText(const QString& text, Read read) {
  QList<Record> out;
  try {
    const std::optional<kit::OrderedJson> json = kit::parseJson(text.toUtf8());
    if (!json || !json->is_array()) return {};
    for (const kit::OrderedJson& element : *json) out.append(read(element));
  } catch (const kit::JsonError&) {
    // Records read before the bad element are dropped with it: a list comes back whole or empty,
    // not cut short.
    return {};
  }
  return out;
}

template <class Record>
QString generatorListToText(const QList<Record>& records) {
  kit::OrderedJson list = kit::OrderedJson::array();
  for (const Record& r : records) list.push_back(r.toJson());
  return QString::fromUtf8(kit::compactJson(list));
}

}  // namespace

SubjectRequirement SubjectRequirement::fromJson(const kit::OrderedJson& json) {
  requireGeneratorObject(json);
  SubjectRequirement r{.subject = generatorText(json, "subject"), .periodsPerWeek = 1};
  if (const kit::OrderedJson* count = generatorMember(json, "periodsPerWeek")) {
    if (!count->is_number_integer()) generatorRecordUnreadable("periodsPerWeek");
    // A count beyond int is no load anybody typed: the list is as unreadable as a text there.
    if (count->is_number_unsigned() &&
        count->get<quint64>() > static_cast<quint64>(std::numeric_limits<int>::max()))
      generatorRecordUnreadable("periodsPerWeek");
    // Values above int's maximum must be gone by now: 18446744073709551615 would turn into -1 in
    // this conversion and pass the range test below.
    const qint64 v = count->get<qint64>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      generatorRecordUnreadable("periodsPerWeek");
    // Zero and negative counts are kept as they are; the generator's dealing loop then places no
    // period for them.
    r.periodsPerWeek = static_cast<int>(v);
  }
  return r;
}

kit::OrderedJson SubjectRequirement::toJson() const {
  kit::OrderedJson j = kit::OrderedJson::object();
  j["subject"] = subject.toStdString();
  j["periodsPerWeek"] = periodsPerWeek;
  return j;
}

TeacherSubjects TeacherSubjects::fromJson(const kit::OrderedJson& json) {
  requireGeneratorObject(json);
  TeacherSubjects t{
      .staffId = generatorText(json, "staffId"), .name = generatorText(json, "name"), .subjects = {}};
  if (const kit::OrderedJson* subjects = generatorMember(json, "subjects")) {
    if (!subjects->is_array()) generatorRecordUnreadable("subjects");
    for (const kit::OrderedJson& s : *subjects) {
      if (!s.is_string()) generatorRecordUnreadable("subjects");
      t.subjects << QString::fromStdString(s.get<std::string>());
    }
  }
  return t;
}

kit::OrderedJson TeacherSubjects::toJson() const {
  kit::OrderedJson list = kit::OrderedJson::array();
  for (const QString& s : subjects) list.push_back(s.toStdString());
  kit::OrderedJson j = kit::OrderedJson::object();
  j["staffId"] = staffId.toStdString();
  j["name"] = name.toStdString();
  j["subjects"] = std::move(list);
  return j;
}

// The pointer goes into m_entries: a later set() can replace the week behind it, or leave it
// dangling when the list grows.
const WeekSchedule* GeneratedSchedules::find(const QString& className) const {
  for (const Entry& e : m_entries) {
    if (e.first == className) return &e.second;
  }
  return nullptr;
}

void GeneratedSchedules::set(const QString& className, WeekSchedule week) {
  for (Entry& e : m_entries) {
    if (e.first == className) {
      e.second = std::move(week);
      return;
    }
  }
  m_entries.append({className, std::move(week)});
}

QList<SubjectRequirement> subjectRequirementsFromJsonText(const QString& text) {
  return generatorListFromText<SubjectRequirement>(text, &SubjectRequirement::fromJson);
}

QString subjectRequirementsToJsonText(const QList<SubjectRequirement>& requirements) {
  return generatorListToText(requirements);
}

QList<TeacherSubjects> teacherRosterFromJsonText(const QString& text) {
  return generatorListFromText<TeacherSubjects>(text, &TeacherSubjects::fromJson);
}

QString teacherRosterToJsonText(const QList<TeacherSubjects>& roster) {
  return generatorListToText(roster);
}

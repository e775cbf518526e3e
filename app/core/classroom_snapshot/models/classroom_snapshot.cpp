/*
 * Converts a snapshot to and from JSON and derives its checksum from that JSON. Storing runs
 * toJson without the checksum, makes it compact text, hashes it and appends the digest. Checking a
 * stored record goes through fromJson and then builds the same text again from the members. The
 * output of toJson is thus part of the stored format: a changed key, order or default can make
 * existing records fail to verify.
 */
#include "core/classroom_snapshot/models/classroom_snapshot.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"
#include "kit/digest.h"

#include <nlohmann/json.hpp>

namespace {

// An absent part is written as null and not left out, so the hashed text has the same top-level
// members for every snapshot.
template <class Record>
kit::OrderedJson optionalRecordJson(const std::optional<Record>& record) {
  return record ? record->toJson() : kit::OrderedJson(nullptr);
}

template <class Record>
std::optional<Record> optionalRecord(const kit::OrderedJson& json, const char* key) {
  // The pointer is null for a missing or null member, which gives an absent part; a member of
  // another type throws instead.
  const kit::OrderedJson* value = snapshot_json::object(json, key);
  if (!value) return std::nullopt;
  return Record::fromJson(*value);
}

}  // namespace

kit::OrderedJson ClassroomSnapshot::toJson(bool includeChecksum) const {
  using namespace snapshot_json;
  // The ordered JSON type keeps members in the order of insertion, so the order of the assignments
  // below is the order in the hashed text.
  kit::OrderedJson json = kit::OrderedJson::object();
  json["sessionId"] = fromText(sessionId);
  json["schoolId"] = fromText(schoolId);
  json["schoolName"] = fromText(schoolName);
  json["teacherId"] = fromText(teacherId);
  json["teacherName"] = fromText(teacherName);
  json["className"] = fromText(className);
  json["subject"] = fromText(subject);
  json["chapter"] = fromText(chapter);
  json["pkgPath"] = fromText(pkgPath);
  json["pdfPath"] = fromText(pdfPath);
  json["packageId"] = fromOptionalText(packageId);
  json["timeline"] = timeline.toJson();
  json["voice"] = voice.toJson();
  json["whiteboard"] = optionalRecordJson(whiteboard);
  json["quiz"] = optionalRecordJson(quiz);
  json["camera"] = optionalRecordJson(camera);
  json["window"] = optionalRecordJson(window);
  json["attendance"] = optionalRecordJson(attendance);
  json["version"] = fromText(version);
  json["savedAtIso"] = fromText(savedAtIso);
  // Must stay the last member, because toStoredText adds the checksum at the end of the text
  // without going through here.
  if (includeChecksum) json["checksum"] = fromText(checksum);
  return json;
}

ClassroomSnapshot ClassroomSnapshot::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "a classroom snapshot");
  const kit::OrderedJson* timelineJson = object(json, "timeline");
  const kit::OrderedJson* voiceJson = object(json, "voice");
  // Every member is read before a record exists, so one of the wrong type yields no half-filled
  // snapshot. A missing checksum reads as empty text, which verifies() cannot match, since a
  // computed digest has 64 digits.
  return {.sessionId = text(json, "sessionId"),
          .schoolId = text(json, "schoolId"),
          .schoolName = text(json, "schoolName"),
          .teacherId = text(json, "teacherId"),
          .teacherName = text(json, "teacherName"),
          .className = text(json, "className"),
          .subject = text(json, "subject"),
          .chapter = text(json, "chapter"),
          .pkgPath = text(json, "pkgPath"),
          .pdfPath = text(json, "pdfPath"),
          .packageId = optionalText(json, "packageId"),
          .timeline = timelineJson ? TimelineSnapshotData::fromJson(*timelineJson) : TimelineSnapshotData{},
          .voice = voiceJson ? VoiceSnapshotData::fromJson(*voiceJson) : VoiceSnapshotData{},
          .whiteboard = optionalRecord<WhiteboardSnapshotData>(json, "whiteboard"),
          .quiz = optionalRecord<QuizSnapshotData>(json, "quiz"),
          .camera = optionalRecord<CameraSnapshotData>(json, "camera"),
          .window = optionalRecord<WindowSnapshotData>(json, "window"),
          .attendance = optionalRecord<AttendanceSnapshotSummary>(json, "attendance"),
          .version = text(json, "version", QStringLiteral("1.0.0")),
          .savedAtIso = text(json, "savedAtIso"),
          .checksum = text(json, "checksum")};
}

QString ClassroomSnapshot::computeChecksum() const {
  // The checksum is left out of its own input; otherwise storing it would change the text it was
  // computed from.
  return kit::sha256Hex(kit::compactJson(toJson(false)));
}

QByteArray ClassroomSnapshot::toCanonicalText() const {
  return kit::compactJson(toJson());
}

QByteArray ClassroomSnapshot::toStoredText() const {
  QByteArray text = kit::compactJson(toJson(false));
  const QString digest = kit::sha256Hex(text);
  // toJson(false) always ends in the closing brace of its object; "checksum" goes in just before it.
  text.chop(1);
  // A text {"a":1} becomes {"a":1,"checksum":"..."}. The leading comma is right because
  // toJson(false) always has members, and hexadecimal digits need no JSON escaping.
  text += ",\"checksum\":\"" + digest.toLatin1() + "\"}";
  return text;
}

QString ClassroomSnapshot::classKey() const {
  // For teacher "t1", class "5A" and an empty subject this gives "t1|5A|".
  return teacherId + u'|' + className + u'|' + subject;
}

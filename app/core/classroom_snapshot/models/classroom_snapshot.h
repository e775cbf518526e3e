#pragma once

#include "core/classroom_snapshot/models/attendance_snapshot_summary.h"
#include "core/classroom_snapshot/models/camera_snapshot_data.h"
#include "core/classroom_snapshot/models/quiz_snapshot_data.h"
#include "core/classroom_snapshot/models/timeline_snapshot_data.h"
#include "core/classroom_snapshot/models/voice_snapshot_data.h"
#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"
#include "core/classroom_snapshot/models/window_snapshot_data.h"
#include "kit/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The saved state of a class taught with the chapter-package player: who teaches what, where the voice
// and the highlight stood, the whiteboard and the day's attendance. Kept with a checksum over its
// canonical JSON text (compact, members in the order below, free-form objects in their own order), so
// a stored copy that was altered in any value no longer verifies.
struct ClassroomSnapshot {
  QString sessionId{};
  QString schoolId{};
  QString schoolName{};
  QString teacherId{};
  QString teacherName{};
  QString className{};
  QString subject{};
  QString chapter{};
  QString pkgPath{};
  QString pdfPath{};
  std::optional<QString> packageId{};  // SHA-256 of the loaded package file
  TimelineSnapshotData timeline{};
  VoiceSnapshotData voice{};
  std::optional<WhiteboardSnapshotData> whiteboard{};
  std::optional<QuizSnapshotData> quiz{};
  std::optional<CameraSnapshotData> camera{};
  std::optional<WindowSnapshotData> window{};
  std::optional<AttendanceSnapshotSummary> attendance{};
  QString version = QStringLiteral("1.0.0");
  QString savedAtIso{};  // local time of capture
  QString checksum{};    // 64 lower-case hexadecimal digits in a stored record

  // Every member in the order above, absent ones as null; "checksum" last, and left out entirely
  // when `includeChecksum` is false.
  kit::OrderedJson toJson(bool includeChecksum = true) const;
  // Missing or null members take the defaults above. Throws snapshot_json::SnapshotFormatError when
  // `json` is not an object or any member has another JSON type: the record is then unreadable.
  static ClassroomSnapshot fromJson(const kit::OrderedJson& json);

  // SHA-256 of the canonical text of toJson(false) as UTF-8, in lower-case hexadecimal.
  QString computeChecksum() const;
  // The canonical text of toJson() with the checksum this record holds.
  QByteArray toCanonicalText() const;
  // The stored form: the canonical text with the checksum computed afresh (whatever this record holds).
  // The record is written once: the checksummed text is that of toJson(false), and the stored text is
  // the same with "checksum" added last.
  QByteArray toStoredText() const;
  // True when the record's own checksum is that of its members, compared as exact text.
  bool verifies() const { return checksum == computeChecksum(); }

  // Teacher id, class and subject joined by "|", two separators also when the subject is empty.
  QString classKey() const;

  bool operator==(const ClassroomSnapshot&) const = default;
};

/*
 * Builds the snapshots and history records that the storage tests save, compare and damage. One
 * builder fills every part, one leaves the optional parts unset, and one makes a history entry.
 * Their default teacher and class agree, so a snapshot and a record made with the same session id
 * describe the same session. The values are fixed, so building one twice gives equal contents and
 * the same checksum.
 */
#pragma once

#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/models/session_record.h"

#include <QString>

namespace snapshot_test {

// A snapshot with every sub-record filled, so that a fault in any member's reading or writing shows.
inline ClassroomSnapshot fullSnapshot(const QString& sessionId = QStringLiteral("sess_1")) {
  ClassroomSnapshot s;
  s.sessionId = sessionId;
  s.schoolId = QStringLiteral("school_001");
  // Text outside ASCII has to survive the writing and reading too.
  s.schoolName = QStringLiteral("राजकीय विद्यालय");
  s.teacherId = QStringLiteral("t1");
  s.teacherName = QStringLiteral("Ravi Kumar");
  s.className = QStringLiteral("Class 8");
  s.subject = QStringLiteral("Science");
  s.chapter = QStringLiteral("Light");
  s.pkgPath = QStringLiteral("C:/content/light.chapterpkg");
  s.pdfPath = QStringLiteral("C:/content/light.pdf");
  s.packageId = QString(64, u'a');
  s.timeline = {.currentPage = 4, .paragraphId = QStringLiteral("p2"), .sentenceId = QStringLiteral("s7"),
                .wordId = QStringLiteral("w31"), .scrollY = 120.5, .zoomLevel = 1.25};
  // The speed is a whole number held as a double. A storage test relies on it being written as
  // 1.0, not 1.
  s.voice = {.sentenceIndex = 7, .positionInClipMs = 1830, .speed = 1.0, .isPaused = true,
             .playbackStatus = QStringLiteral("paused")};
  // The colours here and in the strokes exceed 2147483647, so a reader that used a signed 32-bit
  // integer would lose them.
  WhiteboardSnapshotData board{.tool = QStringLiteral("highlighter"), .color = 4294198070, .width = 8.0,
                               .undoStackDepth = 2};
  board.strokes.append(StrokeSnapshot{.points = {10, 20, 30.5, 40.25}, .tool = QStringLiteral("pen"), .color = 4278190080,
                        .width = 3.0});
  // The product 0.6 * 3.0 has no exact binary form, unlike the 3.0 of the first stroke, so this
  // width shows any rounding between writing and reading.
  board.strokes.append(StrokeSnapshot{.points = {1, 2}, .tool = QStringLiteral("pencil"), .color = 4294901760,
                        .width = singlePrecisionWidth(0.6 * 3.0)});
  s.whiteboard = board;
  QuizSnapshotData quiz{.quizId = QStringLiteral("quiz_light"), .currentQuestionIndex = 2, .totalQuestions = 5,
                        .score = 1};
  // "q2" goes in before "q1", so insertion order and key order differ. The panel states below do
  // the same with "register" and "ai".
  quiz.answersGiven.insert(QStringLiteral("q2"), QStringLiteral("B"));
  quiz.answersGiven.insert(QStringLiteral("q1"), QStringLiteral("A"));
  s.quiz = quiz;
  s.camera = CameraSnapshotData{.lastContext = QStringLiteral("attendance"),
                                .lastUsedIso = QStringLiteral("2026-12-15T09:10:11")};
  WindowSnapshotData window{.sidebarOpen = false};
  window.panelStates.insert(QStringLiteral("register"), true);
  window.panelStates.insert(QStringLiteral("ai"), false);
  s.window = window;
  s.attendance = AttendanceSnapshotSummary{
      .className = QStringLiteral("Class 8"), .presentCount = 28, .totalMarked = 30, .submitted = true};
  s.savedAtIso = QStringLiteral("2026-12-15T10:42:05.120");
  return s;
}

// The smallest snapshot a capture makes: ids and the defaults.
inline ClassroomSnapshot plainSnapshot(const QString& sessionId, const QString& savedAt = QStringLiteral("2026-12-15T10:00:00")) {
  // Whiteboard, quiz and the other sub-records stay at their defaults. Tests that save several
  // sessions change the id and, where it matters, the time.
  ClassroomSnapshot s;
  s.sessionId = sessionId;
  s.teacherId = QStringLiteral("t1");
  s.className = QStringLiteral("Class 8");
  s.savedAtIso = savedAt;
  return s;
}

// Only the id varies, so two records for one session are equal until a test changes a field, as
// the history test does with the last save time.
inline SessionRecord sessionRecord(const QString& sessionId) {
  return {.sessionId = sessionId, .teacherId = QStringLiteral("t1"), .teacherName = QStringLiteral("Ravi Kumar"),
          .className = QStringLiteral("Class 8"), .subject = QStringLiteral("Science"),
          .chapter = QStringLiteral("Light"), .startedAtIso = QStringLiteral("2026-12-15T10:00:00"),
          .lastSavedAtIso = QStringLiteral("2026-12-15T10:05:00")};
}

}  // namespace snapshot_test

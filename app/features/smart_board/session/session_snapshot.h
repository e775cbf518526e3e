#pragma once

#include "kit/date_time.h"

#include <QString>

#include <optional>

// The board's own resume record: the chapter being taught, the lesson-flow phase and question, and the
// offline video position. Stored as JSON text with its keys in a fixed order; one record, each save
// replacing the last.
struct SessionSnapshot {
  std::optional<QString> chapterId{};  // class name, "/", subject, "/", chapter name; none: no session
  std::optional<QString> className{};
  std::optional<QString> subject{};
  std::optional<QString> chapterName{};
  qint64 videoPositionSec = 0;
  QString learningPhase = QStringLiteral("videoPlaying");  // a LearningPhase name, kept as stored
  qint64 quizIndex = 0;
  kit::LocalDateTime savedAt{};
  // The signed-in user the board belonged to; empty: nobody was signed in.
  QString userId{};

  // No chapter, position 0, "videoPlaying", question 0, saved now (on the application clock).
  static SessionSnapshot empty();

  // {"chapterId", "className", "subject", "chapterName", "videoPositionSec", "learningPhase",
  // "quizIndex", "savedAt"} in this order, then "userId" when there is one; the position and the
  // question as JSON integers.
  QString toJsonText() const;
  // The record in `text`; none when it is unreadable: not a JSON object, a text field holding
  // anything but text, a position or question that is not a JSON integer, a "savedAt" that is no
  // date-time, a "userId" that is not text. Missing or null members read as in empty(), "savedAt" as
  // now.
  static std::optional<SessionSnapshot> fromJsonText(const QString& text);

  bool operator==(const SessionSnapshot& other) const = default;
};

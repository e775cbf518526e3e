#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/timetable/domain/period.h"

#include <QString>

#include <optional>

// What the live class shows in the current period.
enum class LiveClassMode { idle, teaching, testing, noContent, humanTeacher };

// The decision for one moment of the live class (made by AutoPeriodEngine::resolve). The message is
// English in both languages of the interface.
struct LiveClassResolution {
  LiveClassMode mode = LiveClassMode::idle;
  std::optional<Period> period{};           // the current period; none when idle
  std::optional<ChapterContent> chapter{};  // the chapter taught or tested; set in teaching and testing
  qint64 startPosition = 0;                 // where the chapter's video resumes; 0 except in teaching
  int minutesLeft = 0;                      // whole minutes to the period's end; 0 when idle
  std::optional<QString> message{};         // set when idle, without content and for a human teacher
};

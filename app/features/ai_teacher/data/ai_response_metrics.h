#pragma once

#include "kit/provider.h"

#include <QList>

// The times of the last 50 answers of the AI teacher, oldest first, mirrored into the "settings" box
// under "ai_teacher_response_times" as one JSON array of integers. Read from the box once, when created.
class AiResponseMetrics {
 public:
  AiResponseMetrics();

  // Appends a time, drops the oldest past 50 and writes the list; a failing write is logged and ignored.
  void record(qint64 milliseconds);
  // 0 for no times, otherwise their mean.
  double averageMs() const;
  const QList<qint64>& times() const { return m_times; }

  static constexpr qsizetype kMaxTimes = 50;
  static constexpr const char* kBoxKey = "ai_teacher_response_times";

 private:
  void _load();

  QList<qint64> m_times;
};

extern const kit::Provider<AiResponseMetrics> aiResponseMetricsProvider;

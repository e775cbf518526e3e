#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "features/ai_teaching/domain/chapter_teaching_log.h"
#include "features/timetable/domain/period.h"
#include "kit/date_time.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QVBoxLayout;

// One moment of today's school day: a period starting or ending, or a chapter the AI teacher finished.
struct TimelineEntry {
  kit::LocalDateTime time;
  BiText title;
  BiText subtitle;
  AppIcon icon;
  QColor color;
};

// "/today_timeline": today's periods of the live class and the chapters the AI teacher finished today,
// in one list by time. It only reads; it is made again when the live week changes.
class TodayTimelinePage : public QWidget {
  Q_OBJECT
 public:
  explicit TodayTimelinePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The entries of the day of `now`: each period's start and end (in day order, the start first), then
  // each finished chapter, sorted by time with that order kept for equal times. Periods not begun yet
  // are listed too.
  static QList<TimelineEntry> entriesFor(const QList<Period>& periods,
                                         const QList<ChapterTeachingLog>& finished,
                                         const kit::LocalDateTime& now);
  // "08:20".
  static QString clockText(const kit::LocalDateTime& time);

  const QList<TimelineEntry>& entries() const { return m_entries; }
  // The rows shown, in order (none while the empty text shows).
  QList<QWidget*> rows() const { return m_rows; }
  // Opens the dialog of the entry at `index`.
  void showDetail(int index);

 private:
  void _rebuild();

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_holder = nullptr;
  QWidget* m_shown = nullptr;
  QList<TimelineEntry> m_entries;
  QList<QWidget*> m_rows;
};

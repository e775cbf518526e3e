#pragma once

#include "kit/date_time.h"

#include <QString>

// One planned announcement of a school day.
struct AnnouncementEvent {
  QString id;  // unique within the day ("welcome", "p2_start", "break_10_5"); names the once-only record
  kit::LocalDateTime at;
  QString text;  // the Hindi text to speak
  bool withBell = true;

  bool operator==(const AnnouncementEvent&) const = default;
};

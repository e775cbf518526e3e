#pragma once

#include "features/timetable/domain/period.h"

namespace lumora::test {

// A period of `subject` from sh:sm to eh:em, with no teacher, room or flags.
inline Period timedPeriod(int number, const char* subject, int sh, int sm, int eh, int em) {
  Period p;
  p.number = number;
  p.subject = QString::fromUtf8(subject);
  p.startHour = sh;
  p.startMinute = sm;
  p.endHour = eh;
  p.endMinute = em;
  return p;
}

}  // namespace lumora::test

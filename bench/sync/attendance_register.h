#pragma once

// The payload the queue benchmarks enqueue: an attendance register of a class, about 2 KB of JSON.
#include "kit/json.h"

#include <QString>
#include <QVariantList>

namespace bench {

inline kit::OrderedMap attendanceRegister(int n) {
  QVariantList marks;
  for (int i = 0; i < 37; ++i) {
    marks << QVariant::fromValue(kit::OrderedMap{{QStringLiteral("studentId"), QStringLiteral("stu_%1").arg(i)},
                                                 {QStringLiteral("status"), i % 6},
                                                 {QStringLiteral("remark"), QStringLiteral("on time")}});
  }
  return kit::OrderedMap{{QStringLiteral("date"), QStringLiteral("2026-05-01")},
                         {QStringLiteral("class"), QStringLiteral("Class_8")},
                         {QStringLiteral("register"), n},
                         {QStringLiteral("teacher"), QStringLiteral("सुनीता शर्मा")},
                         {QStringLiteral("marks"), marks}};
}

}  // namespace bench

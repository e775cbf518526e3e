#pragma once

#include "kit/json.h"

#include <QString>
#include <QVariant>

// The lesson being taught now, shared by every screen that teaches: kept in the "settings" box under
// "unified_lesson" as a map value, so that other readers see its chapter number as a whole number.
struct UnifiedLesson {
  QString classLabel{};  // as the recording screen names the class ("Class 8", "Class_8")
  QString subject{};
  qint64 chapterNo = 0;
  QString mode = QStringLiteral("offline");  // "offline", "online", "ebook" or "auto"
  QString lastOpenIso{};                     // local time of the last change; empty without a clock

  // The stored map, keys in this order.
  kit::OrderedMap toMap() const;
  // Texts take the text form of any stored value; the chapter number an integer as it is and
  // anything else by its text as a whole decimal number, else 0 (so 5.0 reads as 0, "5" as 5).
  static UnifiedLesson fromMap(const QVariantMap& map);

  bool operator==(const UnifiedLesson&) const = default;
};

// The first run of the digits 0-9 in `text` as a number; 0 when there is none or it is too long.
qint64 lessonClassNo(const QString& text);

// Two lessons match when their class numbers, their subjects (trimmed, in lower case) and their
// chapter numbers are equal.
bool sameLesson(const QString& classA, const QString& subjectA, const QString& chapterA,
                const QString& classB, const QString& subjectB, const QString& chapterB);

// The mode as people read it: "Online Class", "e-Book", "Automatic Class", else "Offline Class".
QString modeLabel(const QString& mode);
// The same label in both languages, for texts built around it.
struct ModeLabelPair {
  QString english;
  QString hindi;
};
ModeLabelPair modeLabelPair(const QString& mode);

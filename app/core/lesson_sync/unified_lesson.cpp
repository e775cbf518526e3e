/*
 * Converts a lesson to and from its stored map, compares lessons named in different styles, and
 * names the teaching modes. Reading is lenient: a missing or odd value becomes a default instead
 * of an error, so fromMap yields a lesson for any map.
 */
#include "core/lesson_sync/unified_lesson.h"

#include "core/l10n/app_locale.h"
#include "kit/title_number.h"

#include <QVariantMap>

namespace {

// Missing and null both read as empty text, and a text is returned as it is, without the quotes
// that JSON encoding would add.
QString lessonText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() == QMetaType::QString) return value.toString();
  // Numbers and flags stored by another writer read as their JSON text ("8", "true").
  const QString text = kit::encodeJson(value);
  return text;
}

// Accepts only the types listed, without rounding. The text "12" gives 12, while "12a" or "5.0"
// fails to parse as a whole number and gives 0.
qint64 lessonChapterNo(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return value.toLongLong();
    case QMetaType::QString: {
      bool ok = false;
      const qint64 n = value.toString().toLongLong(&ok);
      return ok ? n : 0;
    }
    default: return 0;  // a real (5.0), a flag or anything else
  }
}

}  // namespace

kit::OrderedMap UnifiedLesson::toMap() const {
  return kit::OrderedMap{{QStringLiteral("classLabel"), classLabel},
                         {QStringLiteral("subject"), subject},
                         {QStringLiteral("chapterNo"), chapterNo},
                         {QStringLiteral("mode"), mode},
                         {QStringLiteral("lastOpenIso"), lastOpenIso}};
}

UnifiedLesson UnifiedLesson::fromMap(const QVariantMap& map) {
  UnifiedLesson lesson;
  lesson.classLabel = lessonText(map.value(QStringLiteral("classLabel")));
  lesson.subject = lessonText(map.value(QStringLiteral("subject")));
  lesson.chapterNo = lessonChapterNo(map.value(QStringLiteral("chapterNo")));
  const QVariant mode = map.value(QStringLiteral("mode"));
  // Only a missing or null mode becomes "offline"; a stored empty text stays empty.
  lesson.mode = mode.isValid() && !mode.isNull() ? lessonText(mode) : QStringLiteral("offline");
  lesson.lastOpenIso = lessonText(map.value(QStringLiteral("lastOpenIso")));
  return lesson;
}

qint64 lessonClassNo(const QString& text) {
  // Zero stands for no number, so callers cannot tell "Class 0" from a label without digits.
  return kit::titleNumber(text).value_or(0);
}

// "Class 8" and "Class_8" both give 8 and so match, as do " Science" and "science". Two labels
// without a number both give 0 and match as well.
bool sameLesson(const QString& classA, const QString& subjectA, const QString& chapterA,
                const QString& classB, const QString& subjectB, const QString& chapterB) {
  return lessonClassNo(classA) == lessonClassNo(classB) &&
         subjectA.trimmed().toLower() == subjectB.trimmed().toLower() &&
         lessonClassNo(chapterA) == lessonClassNo(chapterB);
}

ModeLabelPair modeLabelPair(const QString& mode) {
  if (mode == QLatin1String("online")) return {QStringLiteral("Online Class"), QStringLiteral("ऑनलाइन क्लास")};
  if (mode == QLatin1String("ebook")) return {QStringLiteral("e-Book"), QStringLiteral("e बुक")};
  if (mode == QLatin1String("auto"))
    return {QStringLiteral("Automatic Class"), QStringLiteral("ऑटोमैटिक क्लास")};
  // Any mode not named above, including an empty one, is shown as offline.
  return {QStringLiteral("Offline Class"), QStringLiteral("ऑफलाइन क्लास")};
}

QString modeLabel(const QString& mode) {
  const ModeLabelPair label = modeLabelPair(mode);
  // The language is chosen now; a caller that keeps the result must ask again after a switch.
  return ::tr(label.english, label.hindi);
}

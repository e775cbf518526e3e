/*
 * Builds the homework tasks of a chapter from a fixed table of sentence templates, and turns a set
 * of tasks into JSON text and back. Writing goes from each item's ordered map to one array;
 * reading parses the array and checks each entry field by field. A bad field throws
 * std::invalid_argument inside the item reader, and the set reader turns that into an empty set,
 * so a caller gets the whole stored set or nothing.
 */
#include "features/homework/domain/homework_item.h"

#include <QMetaType>

#include <array>
#include <stdexcept>

namespace {

// Being [[noreturn]], it lets a caller use the checked value right after the test, as fromJson
// does when it dereferences the parsed date.
[[noreturn]] void badHomeworkKey(const char* key) {
  throw std::invalid_argument(std::string("homework item: missing or mistyped \"") + key + '"');
}

// A missing key yields an invalid QVariant, whose type is not QString either, so one test covers
// both missing and mistyped. An empty text passes.
QString homeworkText(const QVariantMap& json, const char* key) {
  const QVariant value = json.value(QString::fromLatin1(key));
  if (value.typeId() != QMetaType::QString) badHomeworkKey(key);
  return value.toString();
}

// A question is `lead`, the chapter name in double quotes, then the tail, so both parts carry
// their own blanks and punctuation around the name.
struct HomeworkTemplate {
  HomeworkLevel level;
  const char* lead;
  const char* tail;
  bool tailNamesSubject;  // the tail is " in " + subject + "."
};

// The row order becomes the order of the generated set: indexes 0-2 are easy, 3-5 medium and 6-7
// advanced.
constexpr std::array<HomeworkTemplate, 8> kHomeworkTemplates{{
    {HomeworkLevel::easy, "Write the definition of the main concept in ",
     " in your own words. (2-3 sentences)", false},
    {HomeworkLevel::easy, "Draw a labelled diagram related to ", " in your notebook.", false},
    {HomeworkLevel::easy, "Write 5 new words you learnt from ", " with their meanings.", false},
    {HomeworkLevel::medium, "Explain with one real-life example from your village: How does ",
     " apply in daily life?", false},
    {HomeworkLevel::medium, "Write a short note (5-7 sentences) on the importance of ", nullptr, true},
    {HomeworkLevel::medium, "Compare and contrast two key ideas from ", ". Use a table.", false},
    {HomeworkLevel::advanced, "Research question: How is ",
     " relevant to modern technology or science? Write a paragraph with examples.", false},
    {HomeworkLevel::advanced, "Critical thinking: What would happen if the concept of ",
     " did not exist? Explain in 10 sentences.", false},
}};

}  // namespace

kit::OrderedMap HomeworkItem::toJson() const {
  return {{QStringLiteral("question"), question},
          {QStringLiteral("level"), static_cast<int>(level)},
          {QStringLiteral("subject"), subject},
          {QStringLiteral("chapterName"), chapterName},
          {QStringLiteral("assignedDate"), assignedDate.toIso8601()},
          {QStringLiteral("isDone"), isDone}};
}

HomeworkItem HomeworkItem::fromJson(const QVariant& json) {
  if (json.typeId() != QMetaType::QVariantMap) throw std::invalid_argument("homework item: not an object");
  const QVariantMap map = json.toMap();
  HomeworkItem item;
  item.question = homeworkText(map, "question");
  const QVariant level = map.value(QStringLiteral("level"));
  // The type must be exactly LongLong, so 1.5 or "1" is refused. The range is tested before the
  // cast, which keeps values without an enumerator out of HomeworkLevel: 2 gives advanced, 3
  // throws.
  if (level.typeId() != QMetaType::LongLong || level.toLongLong() < 0 || level.toLongLong() > 2)
    badHomeworkKey("level");
  item.level = static_cast<HomeworkLevel>(level.toLongLong());
  item.subject = homeworkText(map, "subject");
  item.chapterName = homeworkText(map, "chapterName");
  const std::optional<kit::LocalDateTime> assigned =
      kit::LocalDateTime::parseLenient(homeworkText(map, "assignedDate"));
  if (!assigned) badHomeworkKey("assignedDate");
  item.assignedDate = *assigned;
  const QVariant done = map.value(QStringLiteral("isDone"));
  // A missing or null value skips the block and leaves the member's default, false. Anything else
  // that is not a bool, such as 0 or "true", throws.
  if (done.isValid() && done.typeId() != QMetaType::Nullptr) {
    if (done.typeId() != QMetaType::Bool) badHomeworkKey("isDone");
    item.isDone = done.toBool();
  }
  return item;
}

// For "light_and_shadow" and "Science" the fifth task reads: Write a short note (5-7 sentences) on
// the importance of "light and shadow" in Science. The items keep the name with blanks, not the
// one passed in.
QList<HomeworkItem> Homework::generate(const QString& chapterName, const QString& subject,
                                       const kit::LocalDateTime& at) {
  QString name = chapterName;
  name.replace(QLatin1Char('_'), QLatin1Char(' '));
  const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
  QList<HomeworkItem> items;
  for (const HomeworkTemplate& t : kHomeworkTemplates) {
    const QString tail =
        t.tailNamesSubject ? QStringLiteral(" in ") + subject + QLatin1Char('.') : QString::fromUtf8(t.tail);
    items.append({.question = QString::fromUtf8(t.lead) + quoted + tail,
                  .level = t.level,
                  .subject = subject,
                  .chapterName = name,
                  .assignedDate = at,
                  .isDone = false});
  }
  return items;
}

QString Homework::encode(const QList<HomeworkItem>& items) {
  QVariantList list;
  for (const HomeworkItem& item : items) list.append(QVariant::fromValue(item.toJson()));
  return kit::encodeJson(list);
}

QList<HomeworkItem> Homework::decode(const QVariant& stored) {
  if (stored.typeId() != QMetaType::QString) return {};
  const std::optional<QVariant> json = kit::decodeJson(stored.toString());
  if (!json || json->typeId() != QMetaType::QVariantList) return {};
  QList<HomeworkItem> items;
  try {
    // One unreadable entry drops the items already gathered too, because the handler returns a new
    // empty list.
    for (const QVariant& entry : json->toList()) items.append(HomeworkItem::fromJson(entry));
  } catch (const std::invalid_argument&) {
    return {};
  }
  return items;
}

#pragma once

#include "kit/date_time.h"
#include "kit/json.h"

#include <QList>
#include <QString>
#include <QVariant>

// How hard a task is. Stored by index, so the order is fixed.
enum class HomeworkLevel { easy, medium, advanced };

// One homework task of a chapter. The stored form is read by the sync run and the parent home as well,
// so its keys and their order are a contract.
struct HomeworkItem {
  QString question;
  HomeworkLevel level = HomeworkLevel::easy;
  QString subject;
  QString chapterName;  // the chapter's name with blanks for "_"
  kit::LocalDateTime assignedDate;
  bool isDone = false;

  bool operator==(const HomeworkItem&) const = default;

  // "question", "level" (index), "subject", "chapterName", "assignedDate" (local ISO-8601), "isDone".
  kit::OrderedMap toJson() const;
  // Requires the four texts and "level" as an integer 0-2; "isDone" missing or null reads as false.
  // Throws std::invalid_argument naming the key otherwise.
  static HomeworkItem fromJson(const QVariant& json);
};

namespace Homework {

// The settings-box key of the last generated set.
inline constexpr const char* kStoreKey = "homework_today";

// The eight tasks of a chapter, easy to advanced, all assigned `at` and not done.
QList<HomeworkItem> generate(const QString& chapterName, const QString& subject,
                             const kit::LocalDateTime& at);

// The JSON text of a set, in its order.
QString encode(const QList<HomeworkItem>& items);
// The set a stored value holds; empty when it is missing, not JSON text of an array, or holds an item
// that cannot be read.
QList<HomeworkItem> decode(const QVariant& stored);

}  // namespace Homework

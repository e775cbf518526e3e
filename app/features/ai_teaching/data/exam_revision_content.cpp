/*
 * Collects exam revision material from two files of a lesson pack, the revision points and then
 * the very important items. Both are read inside one try block into the same object, so the order
 * of the two blocks decides what survives an exception.
 */
#include "features/ai_teaching/data/exam_revision_content.h"

#include "core/logging/app_logger.h"
#include "features/ai_teaching/data/lesson_pack_files.h"
#include "features/ai_teaching/domain/pack_json_text.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

ExamRevisionContent ExamRevisionContent::read(const QString& packFolder) {
  ExamRevisionContent content;
  try {
    // A missing revision file just skips this block; the priority file is still read.
    if (const std::optional<QString> path = lesson_pack_files::find(packFolder, kRevisionFile)) {
      const kit::OrderedJson json = lesson_pack_files::read(*path);
      // For JSON that is not an object the iterator is only a placeholder: the condition below
      // tests is_object again before it compares or follows it.
      const auto points = json.is_object() ? json.find("points") : json.end();
      if (json.is_object() && points != json.end() && !points->is_null()) {
        // Leaves the try block, so the priority file is not opened after this.
        if (!points->is_array()) throw std::invalid_argument("\"points\" is not a list");
        for (const kit::OrderedJson& point : *points) {
          if (!point.is_object()) continue;
          content.points << RevisionPoint{packJsonMemberText(point, "concept"),
                                          packJsonMemberText(point, "point")};
        }
      }
    }
    if (const std::optional<QString> path = lesson_pack_files::find(packFolder, kPriorityFile)) {
      const kit::OrderedJson json = lesson_pack_files::read(*path);
      const auto items = json.is_object() ? json.find("very_important") : json.end();
      // Anything but a list is passed over silently here, where an unusable "points" throws.
      if (json.is_object() && items != json.end() && items->is_array()) {
        for (const kit::OrderedJson& item : *items) {
          // Trimmed so that items of blanks alone are dropped.
          const QString text = packJsonText(item).trimmed();
          if (!text.isEmpty()) content.veryImportant << text;
        }
      }
    }
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("Exam revision read in part: %1").arg(QString::fromUtf8(e.what())),
                     QStringLiteral("ExamRevisionContent"));
  }
  return content;
}

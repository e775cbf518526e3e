/*
 * Gathers the overview and the learning outcomes of a lesson pack into one object, filled step by
 * step so that an exception part way still leaves the earlier steps to return.
 */
#include "features/ai_teaching/data/chapter_summary_content.h"

#include "core/logging/app_logger.h"
#include "features/ai_teaching/data/lesson_pack_files.h"
#include "features/ai_teaching/domain/pack_json_text.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

ChapterSummaryContent ChapterSummaryContent::read(const QString& packFolder) {
  ChapterSummaryContent content;
  const std::optional<QString> path = lesson_pack_files::find(packFolder, kFileName);
  if (!path) return content;
  try {
    const kit::OrderedJson json = lesson_pack_files::read(*path);
    if (!json.is_object()) return content;
    // Set before the outcomes are looked at, so an unusable list cannot cost the overview.
    content.overview = packJsonMemberText(json, "overview");
    const auto outcomes = json.find("learning_outcomes");
    // A missing or null list is an ordinary pack without outcomes and leaves no log line; another
    // type throws and is logged.
    if (outcomes == json.end() || outcomes->is_null()) return content;
    if (!outcomes->is_array()) throw std::invalid_argument("\"learning_outcomes\" is not a list");
    for (const kit::OrderedJson& outcome : *outcomes) content.outcomes << packJsonText(outcome);
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("Chapter summary read in part: %1").arg(QString::fromUtf8(e.what())),
                     QStringLiteral("ChapterSummaryContent"));
  }
  return content;
}

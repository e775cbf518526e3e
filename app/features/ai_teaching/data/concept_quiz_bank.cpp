/*
 * Builds a lookup from concept name to quiz questions out of a lesson pack's practice file. load
 * walks the file's sets and lets firstUsable pick at most one question per level, then hands the
 * finished map to the private constructor. Unusable sets and entries are skipped one by one, while
 * an exception drops the whole bank.
 */
#include "features/ai_teaching/data/concept_quiz_bank.h"

#include "core/logging/app_logger.h"
#include "features/ai_teaching/data/lesson_pack_files.h"
#include "features/ai_teaching/domain/pack_json_text.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace {

const QString kQuizBankTag = QStringLiteral("ConceptQuizBank");

// The first entry of one level's array with both texts set; none when the level has none.
std::optional<QuizQA> firstUsable(const kit::OrderedJson& set, const char* level) {
  const auto it = set.find(level);
  if (it == set.end() || !it->is_array()) return std::nullopt;
  for (const kit::OrderedJson& entry : *it) {
    if (!entry.is_object()) continue;
    // Trimmed before the check, so a question or answer made of blanks alone counts as missing and
    // the next entry is tried.
    const QString q = packJsonMemberText(entry, "q").trimmed();
    const QString a = packJsonMemberText(entry, "a").trimmed();
    if (!q.isEmpty() && !a.isEmpty()) return QuizQA{q, a, QString::fromLatin1(level)};
  }
  return std::nullopt;
}

}  // namespace

// The map is local to the try block, so concepts gathered before an exception are not returned.
std::optional<ConceptQuizBank> ConceptQuizBank::load(const QString& packFolder) {
  const std::optional<QString> path = lesson_pack_files::find(packFolder, kFileName);
  if (!path) return std::nullopt;
  try {
    const kit::OrderedJson json = lesson_pack_files::read(*path);
    if (!json.is_object()) return std::nullopt;
    const auto sets = json.find("sets");
    if (sets == json.end() || !sets->is_array()) return std::nullopt;
    QMap<QString, QList<QuizQA>> byConcept;
    for (const kit::OrderedJson& set : *sets) {
      if (!set.is_object()) continue;
      const QString conceptName = packJsonMemberText(set, "concept");
      if (conceptName.isEmpty()) continue;
      // Stays empty when no level has a usable entry; such a set is not inserted and so leaves an
      // earlier set of the same concept in place.
      QList<QuizQA> questions;
      // This order fixes the order of the questions; a level without a usable one is left out, so
      // a list may hold just easy and hard.
      for (const char* level : {"easy", "medium", "hard"}) {
        if (std::optional<QuizQA> qa = firstUsable(set, level)) questions << *qa;
      }
      // A later set of the same concept replaces the earlier one.
      if (!questions.isEmpty()) byConcept.insert(conceptName, questions);
    }
    // Keeps the rule that a bank which exists holds at least one question.
    if (byConcept.isEmpty()) return std::nullopt;
    return ConceptQuizBank(std::move(byConcept));
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("No quiz bank: %1").arg(QString::fromUtf8(e.what())), kQuizBankTag);
    return std::nullopt;
  }
}

QList<QuizQA> ConceptQuizBank::forConcept(const QString& conceptName) const {
  return m_byConcept.value(conceptName);
}

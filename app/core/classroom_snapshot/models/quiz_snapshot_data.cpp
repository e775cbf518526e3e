/*
 * Converts the quiz state to and from JSON. The answers are a free-form object, so both directions
 * walk it entry by entry, while the other members have fixed keys. The result is part of the text
 * under the snapshot's checksum.
 */
#include "core/classroom_snapshot/models/quiz_snapshot_data.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson QuizSnapshotData::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson answers = kit::OrderedJson::object();
  // An answer is written in its text form whatever it holds, which is why fromJson can insist on
  // texts.
  for (const auto& [key, value] : answersGiven) answers[key.toStdString()] = fromText(value.toString());
  kit::OrderedJson json = kit::OrderedJson::object();
  json["quizId"] = fromOptionalText(quizId);
  json["currentQuestionIndex"] = currentQuestionIndex;
  json["totalQuestions"] = totalQuestions;
  json["answersGiven"] = std::move(answers);
  json["score"] = score;
  return json;
}

QuizSnapshotData QuizSnapshotData::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"quiz\"");
  QuizSnapshotData quiz{.quizId = optionalText(json, "quizId"),
                        .currentQuestionIndex = integer(json, "currentQuestionIndex", 0),
                        .totalQuestions = integer(json, "totalQuestions", 0),
                        .score = integer(json, "score", 0)};
  // A missing "answersGiven" leaves the answers empty.
  if (const kit::OrderedJson* answers = object(json, "answersGiven")) {
    for (const auto& [key, value] : answers->items()) {
      // One answer of another type rejects the whole quiz, and with it the snapshot being read.
      if (!value.is_string()) throw SnapshotFormatError("an answer in \"answersGiven\" is not a text");
      quiz.answersGiven.insert(QString::fromStdString(key),
                               QString::fromStdString(value.get_ref<const std::string&>()));
    }
  }
  return quiz;
}

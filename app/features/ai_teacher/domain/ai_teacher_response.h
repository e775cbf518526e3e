#pragma once

#include <QString>

// Where an answer of the AI teacher came from, in the order the chain asks.
enum class AiResponseSource {
  localRag,  // the chapter's own text
  gemini,    // the generative model
  cache,     // an earlier answer
  fallback,  // the offline text (also the answer to an empty question)
};

// One answer of the AI teacher: its text, source and the milliseconds from the question to the text.
struct AiTeacherResponse {
  QString text{};
  AiResponseSource source = AiResponseSource::fallback;
  qint64 elapsedMs = 0;

  bool operator==(const AiTeacherResponse&) const = default;
};

#pragma once

#include "features/ai_teacher/domain/ai_teacher_response.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// How the AI teacher answers.
enum class AITeacherMode {
  chapterLocked,  // within the selected chapter, its own text searched first
  freeLearning,   // general questions for classes 6 to 10
};

enum class MessageRole { user, ai };

// One entry of the chat.
struct AIMessage {
  QString id{};  // unique within the run: microseconds since the epoch, as digits
  QString text{};
  MessageRole role = MessageRole::user;
  QDateTime timestamp{};
  bool isStreaming = false;  // the answer is still arriving

  AIMessage copyWith(const QString& newText, bool streaming) const {
    AIMessage next = *this;
    next.text = newText;
    next.isStreaming = streaming;
    return next;
  }
  bool operator==(const AIMessage&) const = default;
};

// The whole chat of the AI teacher; the notifier replaces it as one value.
struct AITeacherState {
  AITeacherMode mode = AITeacherMode::chapterLocked;
  QList<AIMessage> messages{};
  bool isLoading = false;  // an answer is being prepared
  bool isListening = false;
  bool isSpeaking = false;
  std::optional<QString> error{};  // the error strip's text
  QString partialTranscript{};
  std::optional<QString> loadingHint{};  // the typing bubble's text
  double avgResponseMs = 0.0;
  std::optional<qint64> lastResponseMs{};
  bool wantDetailed = false;
  std::optional<AiResponseSource> lastSource{};
};

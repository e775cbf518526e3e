#pragma once

#include "core/ai/generative_model.h"
#include "features/content/domain/chapter_content.h"
#include "kit/alive.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// How a streamed answer ended, apart from its text: `answered` only when a model gave text and the
// answer completed cleanly (an error text, "No response received." and a stream cut short are not).
struct GeminiStreamEnd {
  bool answered = false;
};

// The AI teacher's client of the model: one model built for the selected chapter (or free learning),
// one chat on it that carries the conversation, and every failure turned into a text piece in the
// display language.
class GeminiService {
 public:
  using PieceHandler = std::function<void(const QString&)>;

  // `endpoint`: the model API's address (DeploymentSettings::generativeAiEndpoint).
  explicit GeminiService(QString endpoint);

  // An empty key or the placeholder makes the client not ready and changes nothing else.
  void initialize(const QString& apiKey, const std::optional<ChapterContent>& chapter,
                  const QString& modelName);
  // A new chat; with a chapter, on a model rebuilt for it.
  void resetSession(const std::optional<ChapterContent>& chapter);
  // Streams the answer's pieces to `onPiece`, in order; failures arrive as text pieces, never as errors.
  QCoro::Task<GeminiStreamEnd> sendMessageStream(QString question, bool detailed,
                                                 std::optional<ChapterContent> chapter, PieceHandler onPiece);

  bool isReady() const { return m_ready; }
  bool hasChat() const { return m_chat.has_value(); }
  const QString& modelName() const { return m_modelName; }
  // The model the open chat runs on (another than modelName() after a fallback), or empty.
  QString chatModelName() const;

  // One of the six error texts in the current display language, or a text beginning "AI Error:".
  static bool isErrorResponse(const QString& text);

  static QString notConfiguredMessage();
  static QString timeoutMessage();
  static QString invalidKeyMessage();
  static QString quotaMessage();
  static QString networkMessage();
  static QString unavailableMessage();

  static constexpr const char* kPlaceholderKey = "YOUR_GEMINI_API_KEY";
  static constexpr const char* kNoResponse = "No response received.";
  static constexpr std::chrono::milliseconds kPartLimit{8000};
  static constexpr int kMaxOutputTokens = 180;
  static constexpr int kSummaryLimit = 300;

  QString _systemPrompt(bool detailed = false) const;
  static QString _buildPrompt(const QString& question, const std::optional<ChapterContent>& chapter,
                              bool detailed);
  QStringList _modelCandidates() const;
  static QString _mapException(const QString& message);

 private:
  // Tries each candidate on a fresh chat; true when one answered (it then serves the conversation).
  QCoro::Task<bool> _retryStream(QString prompt, bool detailed, PieceHandler onPiece);
  void _reinitWithModel(const QString& name);
  GenerativeModel _buildModel(const QString& name, bool detailed) const;
  // The service's message with the key taken out, so that no text shown or logged carries it.
  QString _withoutKey(QString message) const;

  QString m_endpoint;
  std::optional<GenerativeModel> m_model;
  std::optional<ChatSession> m_chat;
  bool m_ready = false;
  QString m_key;
  QString m_modelName = QStringLiteral("gemini-2.5-flash");
  std::optional<ChapterContent> m_chapter;
  kit::Lifetime m_life;
};

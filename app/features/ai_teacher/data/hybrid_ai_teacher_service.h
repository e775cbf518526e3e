#pragma once

#include "features/ai_teacher/data/gemini_service.h"
#include "features/ai_teacher/domain/ai_teacher_response.h"
#include "features/content/domain/chapter_content.h"
#include "kit/alive.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AiResponseCache;
class AiResponseMetrics;
class LocalRagService;

// Answers one question of the AI teacher from the fastest source that has an answer: the chapter's own
// text (chapter mode only), earlier answers, the model while its answer streams, and last an offline text.
class HybridAiTeacherService {
 public:
  using PieceHandler = std::function<void(const QString&)>;

  // `modelEndpoint`: the model API's address. The retrieval, cache and answer times are the container's.
  HybridAiTeacherService(QString modelEndpoint, LocalRagService& rag, AiResponseCache& cache,
                         AiResponseMetrics& metrics);

  void initialize(const QString& apiKey, const std::optional<ChapterContent>& chapter,
                  const QString& modelName);
  void preloadChapter(const std::optional<ChapterContent>& chapter);
  // `chapter` is the selected chapter in either mode; `onPiece` gets each piece of a streamed model
  // answer before the answer is complete. Never fails: every fault ends in an offline text.
  QCoro::Task<AiTeacherResponse> answer(QString question, std::optional<ChapterContent> chapter,
                                        bool chapterMode, bool detailed, PieceHandler onPiece = {});

  AiResponseMetrics& metrics() { return m_metrics; }
  GeminiService& gemini() { return *m_gemini; }

  static QString _concise(const QString& text, bool detailed);
  QString _buildFallback(const QString& question, const std::optional<ChapterContent>& chapter,
                         bool chapterMode) const;

  // Answers shorter than this are never shortened; longer ones keep this many sentences.
  static constexpr qsizetype kConciseFrom = 280;
  static constexpr qsizetype kConciseSentences = 4;

 private:
  std::unique_ptr<GeminiService> m_gemini;
  LocalRagService& m_rag;
  AiResponseCache& m_cache;
  AiResponseMetrics& m_metrics;
  kit::Lifetime m_life;
};

extern const kit::Provider<HybridAiTeacherService> hybridAiTeacherServiceProvider;

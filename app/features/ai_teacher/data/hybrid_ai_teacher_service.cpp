/*
 * Runs one question through a chain of sources and stops at the first that answers: the chapter
 * index in chapter mode, then the cache, then the streamed model, then an offline text.
 * `initialize` or `preloadChapter` has to hand over the chapter first, because the index and the
 * model's chat are both prepared there. Local and clean model answers are written to the cache on
 * the way out, which is how a later identical question can skip the model. Each answer to a
 * non-empty question also records its time in the shared metrics.
 */
#include "features/ai_teacher/data/hybrid_ai_teacher_service.h"

#include "core/config/deployment_settings.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "features/ai_teacher/data/ai_response_cache.h"
#include "features/ai_teacher/data/ai_response_metrics.h"
#include "features/ai_teacher/data/local_rag_service.h"
#include "kit/clock.h"

#include <QRegularExpression>

#include <exception>
#include <utility>

const kit::Provider<HybridAiTeacherService> hybridAiTeacherServiceProvider{
    QStringLiteral("hybridAiTeacherServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<HybridAiTeacherService>(
          ref.read(deploymentSettingsProvider).generativeAiEndpoint, ref.read(localRagServiceProvider),
          ref.read(aiResponseCacheProvider), ref.read(aiResponseMetricsProvider));
    }};

namespace {

const QString kHybridTag = QStringLiteral("HybridAiTeacherService");

// Milliseconds on the program's clock since `startMicros`.
qint64 elapsedSince(qint64 startMicros) {
  // Whole milliseconds, rounded down: 1,999 microseconds give 1.
  return (kit::Clock::instance().nowMicros() - startMicros) / 1000;
}

}  // namespace

// The model client is owned here, while retrieval, cache and metrics are held by reference and
// must outlive this object.
HybridAiTeacherService::HybridAiTeacherService(QString modelEndpoint, LocalRagService& rag,
                                               AiResponseCache& cache, AiResponseMetrics& metrics)
    : m_gemini(std::make_unique<GeminiService>(std::move(modelEndpoint))),
      m_rag(rag),
      m_cache(cache),
      m_metrics(metrics) {}

void HybridAiTeacherService::initialize(const QString& apiKey, const std::optional<ChapterContent>& chapter,
                                        const QString& modelName) {
  m_gemini->initialize(apiKey, chapter, modelName);
  m_rag.preloadChapter(chapter);
}

// Keeps the key and model name given to `initialize`; only the index and the model's chat change.
void HybridAiTeacherService::preloadChapter(const std::optional<ChapterContent>& chapter) {
  m_rag.preloadChapter(chapter);
  m_gemini->resetSession(chapter);
}

QString HybridAiTeacherService::_concise(const QString& text, bool detailed) {
  if (detailed || text.size() < kConciseFrom) return text;
  // A sentence ends where white space follows one of these three marks, so "3.5" is not split. The
  // look-behind leaves the mark with its sentence.
  static const QRegularExpression kSentenceEnd(QStringLiteral("(?<=[.!?])\\s+"));
  const QStringList sentences = text.split(kSentenceEnd);
  // A text of 400 characters in six sentences comes back as its first four; the same length in
  // three sentences comes back whole.
  if (sentences.size() <= kConciseSentences) return text;
  return sentences.first(kConciseSentences).join(QLatin1Char(' ')).trimmed();
}

QString HybridAiTeacherService::_buildFallback(const QString& question,
                                               const std::optional<ChapterContent>& chapter,
                                               bool chapterMode) const {
  if (!chapterMode || !chapter) {
    return ::tr("Very good question! 📚 We will discuss it in class. Please tell me the subject name.",
                "बहुत अच्छा सवाल! 📚 हम इस पर कक्षा में चर्चा करेंगे। कृपया विषय का नाम बताएं।");
  }
  // Reached when no earlier source answered, so the index is asked again through its fallback
  // search. The text is shortened even if a detailed answer was requested.
  if (const std::optional<LocalRagMatch> found = m_rag.searchFallback(question))
    return _concise(found->text, false);
  // Needs a chapter; the test at the top of the method guarantees one here.
  return m_rag.index().genericFallback(*chapter);
}

QCoro::Task<AiTeacherResponse> HybridAiTeacherService::answer(QString question,
                                                              std::optional<ChapterContent> chapter,
                                                              bool chapterMode, bool detailed,
                                                              PieceHandler onPiece) {
  const qint64 start = kit::Clock::instance().nowMicros();
  const QString asked = question.trimmed();
  if (asked.isEmpty()) {
    co_return AiTeacherResponse{::tr("Please ask a question.", "कृपया कोई सवाल पूछें।"),
                                AiResponseSource::fallback, 0};
  }
  // Taken from the selected chapter in either mode, so it is empty only when no chapter is
  // selected.
  const std::optional<QString> chapterId = chapter ? std::optional<QString>(chapter->id()) : std::nullopt;

  if (chapterMode && chapter) {
    if (const std::optional<LocalRagMatch> match = m_rag.search(asked)) {
      const AiTeacherResponse local{_concise(match->text, detailed), AiResponseSource::localRag,
                                    elapsedSince(start)};
      // The time was fixed before the cache write, so the write does not count towards the
      // average.
      m_metrics.record(local.elapsedMs);
      co_await m_cache.put(chapterId, asked, local.text);
      co_return local;
    }
  }

  // Like the local and offline answers, a hit never calls `onPiece`; callers must take the text
  // from the returned value.
  if (const std::optional<QString> cached = m_cache.get(chapterId, asked)) {
    const AiTeacherResponse hit{*cached, AiResponseSource::cache, elapsedSince(start)};
    m_metrics.record(hit.elapsedMs);
    co_return hit;
  }

  // Taken before the wait for the model, since this object may be destroyed while the answer
  // streams.
  const kit::Alive alive = m_life.alive();
  if (m_gemini->isReady() && m_gemini->hasChat()) {
    try {
      // Shared with the handler, which is passed on by value and may be copied; all copies have to
      // fill the same buffer.
      auto buffer = std::make_shared<QString>();
      auto pieces = [buffer, onPiece](const QString& piece) {
        if (!piece.isEmpty()) *buffer += piece;
        if (onPiece) onPiece(piece);
      };
      const std::optional<ChapterContent> asChapter = chapterMode ? chapter : std::nullopt;
      const GeminiStreamEnd end = co_await m_gemini->sendMessageStream(asked, detailed, asChapter, pieces);
      if (!alive) co_return AiTeacherResponse{};
      const QString text = _concise(buffer->trimmed(), detailed);
      // The model client reports failures as ordinary text. Such a text has already gone to
      // `onPiece`, but it is not returned: control falls through to the offline answer, which the
      // caller shows in its place.
      if (!text.isEmpty() && !GeminiService::isErrorResponse(text)) {
        const AiTeacherResponse model{text, AiResponseSource::gemini, elapsedSince(start)};
        m_metrics.record(model.elapsedMs);
        // Only a clean answer is kept: a cut-short stream or "no response" would be served long after the
        // fault has gone.
        if (end.answered) co_await m_cache.put(chapterId, asked, model.text);
        co_return model;
      }
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("The model's answer failed: ") + QString::fromUtf8(e.what()),
                         kHybridTag);
    }
    // An exception skips the check inside the try block, so it is repeated before members are used
    // again.
    if (!alive) co_return AiTeacherResponse{};
  }

  const qint64 elapsed = elapsedSince(start);
  // Offline texts are not cached: once the model is reachable again it should answer.
  const AiTeacherResponse offline{_buildFallback(asked, chapter, chapterMode), AiResponseSource::fallback,
                                  elapsed};
  m_metrics.record(offline.elapsedMs);
  co_return offline;
}

/*
 * Holds a chat with a Gemini model, about a chapter or without one, and streams replies to the
 * caller's handler. initialize has to be given a usable key first; until then a send reports that
 * nothing is configured. Failures reach the same handler as readable text, so the returned flag,
 * not the text, tells an answer from a failure. When the model is missing, other names are tried
 * in turn, and the first to answer takes over the current chat.
 */
#include "features/ai_teacher/data/gemini_service.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"

#include <utility>

namespace {

const QString kGeminiTag = QStringLiteral("GeminiService");

QString spokenChapterName(const ChapterContent& chapter) {
  return QString(chapter.chapterName).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The first `limit` UTF-16 units, without leaving half of a surrogate pair at the end.
QString leftWhole(const QString& text, qsizetype limit) {
  if (text.size() <= limit) return text;
  qsizetype end = limit;
  // A high surrogate as the last kept unit has its partner beyond the cut, so it goes too: with a
  // limit of 5 and an emoji at indexes 4 and 5, four units remain.
  if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end);
}

}  // namespace

GeminiService::GeminiService(QString endpoint) : m_endpoint(std::move(endpoint)) {}

QString GeminiService::notConfiguredMessage() {
  return ::tr("AI Teacher is not configured. Please add the Gemini API Key in Settings.",
              "AI शिक्षक कॉन्फ़िगर नहीं है। कृपया सेटिंग्स में Gemini API Key डालें।");
}
QString GeminiService::timeoutMessage() {
  return ::tr("Request timed out. Please try again.", "अनुरोध समय समाप्त। कृपया दोबारा कोशिश करें।");
}
QString GeminiService::invalidKeyMessage() {
  return ::tr("Invalid API Key. Add a valid Gemini Key in Settings.",
              "अमान्य API Key। सेटिंग्स में सही Gemini Key डालें।");
}
QString GeminiService::quotaMessage() {
  return ::tr("AI quota exceeded. Please try again later.", "AI कोटा समाप्त। थोड़ी देर बाद फिर कोशिश करें।");
}
QString GeminiService::networkMessage() {
  return ::tr("Network error. Check your internet connection.", "नेटवर्क त्रुटि। इंटरनेट कनेक्शन जाँचें।");
}
QString GeminiService::unavailableMessage() {
  return ::tr("AI service unavailable. Please check the API Key in Settings.",
              "AI सेवा अनुपलब्ध। कृपया सेटिंग्स में API Key जाँचें।");
}

// The fixed messages must match as a whole; only the text from _mapException is known by its
// prefix, because a variable message follows it.
bool GeminiService::isErrorResponse(const QString& text) {
  const QStringList errors{notConfiguredMessage(), timeoutMessage(), invalidKeyMessage(),
                           quotaMessage(),         networkMessage(), unavailableMessage()};
  return errors.contains(text) || text.startsWith(QLatin1String("AI Error:"));
}

QString GeminiService::chatModelName() const {
  return m_chat ? m_chat->model().name() : QString();
}

void GeminiService::initialize(const QString& apiKey, const std::optional<ChapterContent>& chapter,
                               const QString& modelName) {
  if (apiKey.isEmpty() || apiKey == QLatin1String(kPlaceholderKey)) {
    // Only the flag is cleared. An earlier key, model and chat stay in place, but
    // sendMessageStream refuses them while the flag is false.
    m_ready = false;
    return;
  }
  m_key = apiKey;
  m_chapter = chapter;
  if (!modelName.isEmpty()) m_modelName = modelName;
  // Key, chapter and name must be set before this call, since _buildModel reads them from the
  // members.
  m_model = _buildModel(m_modelName, false);
  m_chat = m_model->startChat();
  m_ready = true;
}

// Without a chapter only the history starts anew and the model keeps its instruction. With one the
// model itself is rebuilt, because the instruction is handed over when a model is built.
void GeminiService::resetSession(const std::optional<ChapterContent>& chapter) {
  if (!chapter) {
    if (m_model) {
      m_chat = m_model->startChat();
    } else {
      // With no model there can be no chat, and the empty chat makes the next send report that
      // nothing is configured.
      m_chat.reset();
    }
    return;
  }
  m_chapter = chapter;
  m_model = _buildModel(m_modelName, false);
  m_chat = m_model->startChat();
}

QString GeminiService::_systemPrompt(bool detailed) const {
  if (!m_chapter) {
    return QStringLiteral("AI Teacher — Free Learning Mode. Class 6-10 India.\n") +
           (detailed ? QStringLiteral("Detailed mode ON.")
                     : QStringLiteral("Default: 2-5 lines max. Fast concise answers.")) +
           QStringLiteral("\nEducational only. Hindi-English mix.\n");
  }
  const QString name = spokenChapterName(*m_chapter);
  QString out = QStringLiteral("AI Teacher — Smart Board India. Topic: ") + name + QStringLiteral(" (") +
                m_chapter->subject + QStringLiteral(").\n");
  if (m_chapter->hasSummary())
    out += QStringLiteral("Summary: ") + leftWhole(*m_chapter->summary, kSummaryLimit);
  out +=
      QStringLiteral("\nRules: Only this chapter. Unrelated → say focus on ") + name + QStringLiteral(".\n");
  out += detailed ? QStringLiteral("Detailed mode ON.")
                  : QStringLiteral("Default: 2-5 lines max. Be fast and clear.");
  out += QStringLiteral("\nFriendly Hindi-English. Never punish students.\n");
  return out;
}

// The chapter comes from the caller for this one question, while the system instruction uses the
// stored m_chapter. The wish for detail is repeated here because the regular chat is built with
// the short-answer instruction.
QString GeminiService::_buildPrompt(const QString& question, const std::optional<ChapterContent>& chapter,
                                    bool detailed) {
  const QString instruction = detailed ? QStringLiteral("Give a detailed explanation (8-10 lines).")
                                       : QStringLiteral("Answer in 2-5 short lines only.");
  if (!chapter) {
    return QStringLiteral("Q: ") + question + QLatin1Char('\n') + instruction +
           QStringLiteral("\nHindi-English mix for Class 6-10.");
  }
  return QStringLiteral("Q: ") + question + QStringLiteral("\nChapter: ") + spokenChapterName(*chapter) +
         QLatin1Char('\n') + instruction + QStringLiteral("\nHindi-English mix.");
}

// The configured name goes first and is not repeated: with "gemini-2.0-flash" configured the order
// is 2.0-flash, 2.5-flash, 1.5-flash-latest, 1.5-flash-8b, four names instead of five.
QStringList GeminiService::_modelCandidates() const {
  QStringList out;
  for (const QString& name :
       {m_modelName, QStringLiteral("gemini-2.5-flash"), QStringLiteral("gemini-2.0-flash"),
        QStringLiteral("gemini-1.5-flash-latest"), QStringLiteral("gemini-1.5-flash-8b")}) {
    if (!out.contains(name)) out << name;
  }
  return out;
}

QString GeminiService::_mapException(const QString& message) {
  const QString lower = message.toLower();
  // Tested before the quota words, so a message that holds both kinds is reported as a key
  // problem.
  if (lower.contains(QLatin1String("api key")) || lower.contains(QLatin1String("permission"))) {
    return invalidKeyMessage();
  }
  if (lower.contains(QLatin1String("quota")) || lower.contains(QLatin1String("rate")) ||
      lower.contains(QLatin1String("429"))) {
    return quotaMessage();
  }
  return QStringLiteral("AI Error: ") + message;
}

// Failure texts go to the log and to the caller's handler, so the key is cut out of them first.
QString GeminiService::_withoutKey(QString message) const {
  if (!m_key.isEmpty()) message.remove(m_key);
  return message;
}

GenerativeModel GeminiService::_buildModel(const QString& name, bool detailed) const {
  return GenerativeModel(GenerativeModelOptions{
      .name = name,
      .apiKey = m_key,
      .systemInstruction = _systemPrompt(detailed),
      .generation = GenerationConfig{.maxOutputTokens = kMaxOutputTokens, .temperature = 0.4, .topP = 0.9},
      .endpoint = m_endpoint});
}

// Replaces model and chat but leaves m_modelName alone, so a later initialize without a name, or a
// reset with a chapter, builds with the configured name again. The new chat starts without
// history.
void GeminiService::_reinitWithModel(const QString& name) {
  if (m_key.isEmpty()) return;
  m_model = _buildModel(name, false);
  m_chat = m_model->startChat();
}

namespace {

// Wraps the handler so that empty pieces are dropped and a missing handler does no harm.
GenerativeModel::TextHandler nonEmptyPieces(GeminiService::PieceHandler onPiece) {
  return [onPiece = std::move(onPiece)](const QString& text) {
    if (!text.isEmpty() && onPiece) onPiece(text);
  };
}

bool missingModel(const QString& message) {
  const QString lower = message.toLower();
  return lower.contains(QLatin1String("not found")) || lower.contains(QLatin1String("not supported"));
}

}  // namespace

QCoro::Task<GeminiStreamEnd> GeminiService::sendMessageStream(QString question, bool detailed,
                                                              std::optional<ChapterContent> chapter,
                                                              PieceHandler onPiece) {
  if (!m_ready || !m_chat) {
    if (onPiece) onPiece(notConfiguredMessage());
    co_return GeminiStreamEnd{};
  }
  const QString prompt = _buildPrompt(question, chapter, detailed);
  // The chat in flight stays whole if the service opens another meanwhile.
  ChatSession chat = *m_chat;
  // Taken before the wait, because the service may be destroyed while the request runs. After it,
  // members are used only if this still holds.
  const kit::Alive alive = m_life.alive();
  // The handler is copied here, not moved, because the branches below still report through it.
  const GenerateOutcome outcome =
      co_await chat.sendMessageStream(prompt, nonEmptyPieces(onPiece), kPartLimit);
  if (outcome.completed()) {
    // A reply that completes without text does not count as answered; the handler gets kNoResponse
    // instead.
    if (!outcome.text.isEmpty()) co_return GeminiStreamEnd{.answered = true};
    if (onPiece) onPiece(QString::fromLatin1(kNoResponse));
    co_return GeminiStreamEnd{};
  }
  const GenerativeFailure& failure = *outcome.failure;
  // Once the service is gone its key can no longer be read to strip it, so the whole message is
  // given up rather than passed on.
  const QString message = alive ? _withoutKey(failure.message) : QString();
  switch (failure.kind) {
    case GenerativeFailure::Kind::timedOut:
      if (onPiece) onPiece(timeoutMessage());
      break;
    case GenerativeFailure::Kind::api:
      // The retry needs the service's key and chapter, so it is tried only while the service
      // lives; otherwise the failure is reported like a blocked request.
      if (alive && missingModel(message)) {
        AppLogger::warning(QStringLiteral("Model not available, trying others: ") + message, kGeminiTag);
        const bool answered = co_await _retryStream(prompt, detailed, onPiece);
        // _retryStream has by now reported its own failure to the handler, so nothing is added
        // here.
        co_return GeminiStreamEnd{.answered = answered};
      }
      [[fallthrough]];
    case GenerativeFailure::Kind::blocked:
      AppLogger::warning(QStringLiteral("Model request failed: ") + message, kGeminiTag);
      if (onPiece) onPiece(_mapException(message));
      break;
    case GenerativeFailure::Kind::transport:
      if (onPiece) onPiece(networkMessage());
      break;
  }
  co_return GeminiStreamEnd{};
}

QCoro::Task<bool> GeminiService::_retryStream(QString prompt, bool detailed, PieceHandler onPiece) {
  const kit::Alive alive = m_life.alive();
  for (const QString& name : _modelCandidates()) {
    // Each candidate gets a fresh chat, so earlier turns of the conversation are not carried into
    // the retry.
    ChatSession chat = _buildModel(name, detailed).startChat();
    const GenerateOutcome outcome =
        co_await chat.sendMessageStream(prompt, nonEmptyPieces(onPiece), kPartLimit);
    // Must directly follow the wait: both _reinitWithModel and the next round's _buildModel use
    // the service's members.
    if (!alive) co_return false;
    // A candidate that completes without text is passed over just like one that failed.
    if (outcome.completed() && !outcome.text.isEmpty()) {
      _reinitWithModel(name);
      co_return true;
    }
  }
  if (onPiece) onPiece(unavailableMessage());
  co_return false;
}

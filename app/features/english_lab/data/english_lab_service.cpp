/*
 * Answers a student's English practice through a generative model and falls back on built-in texts
 * when the model gives nothing usable. Both respond and checkPronunciation take the same path:
 * read the key, build the options, wait for the model at most kReplyLimit, and let answerText sort
 * the outcome. A timeout, a reported failure or a standard exception from the model call is logged
 * and turned into a fallback text, so the caller still gets something to show. The word of the day
 * and the listening phrases come from local tables and need no network.
 */
#include "features/english_lab/data/english_lab_service.h"

#include "core/ai/generative_model.h"
#include "core/config/deployment_settings.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/security/secure_settings_service.h"
#include "features/english_lab/domain/english_phrasebook.h"
#include "kit/date_time.h"

#include <array>
#include <optional>
#include <utility>

namespace {

const QString kLabTag = QStringLiteral("EnglishLabService");

// Shared by the offline practice answer and the listening phrases, so the sentence a student is
// told to try is also one that can be listened to.
const QString kPracticeSentence = QStringLiteral("I am learning English every day.");

// The position decides the day: wordOfDayFor picks by day of month modulo 5, so reordering the
// rows changes which word falls on which date.
const std::array<DailyEnglish, 5>& dailyWords() {
  static const std::array<DailyEnglish, 5> words = {{
      {"Perseverance", "दृढ़ता", "Never give up on your dreams.", "अपने सपनों को कभी मत छोड़ो।"},
      {"Gratitude", "कृतज्ञता", "Thank you for helping me.", "मेरी मदद करने के लिए धन्यवाद।"},
      {"Confidence", "आत्मविश्वास", "I can speak English well.", "मैं अच्छी अंग्रेज़ी बोल सकता हूँ।"},
      {"Opportunity", "अवसर", "Every day is a new opportunity.", "हर दिन एक नया अवसर है।"},
      {"Knowledge", "ज्ञान", "Reading books increases knowledge.", "पुस्तकें पढ़ने से ज्ञान बढ़ता है।"},
  }};
  return words;
}

// Gives only the role; _systemPrompt appends the rules for the reply. There is no default case,
// which lets the compiler warn when a new scenario is not handled; the empty return is for values
// outside the enum.
QString scenarioText(RolePlayScenario scenario) {
  switch (scenario) {
    case RolePlayScenario::shop:
      return QStringLiteral("You are a shopkeeper. Student practices buying items in English.");
    case RolePlayScenario::bank:
      return QStringLiteral("You are a bank clerk. Student opens account / asks about services.");
    case RolePlayScenario::doctor:
      return QStringLiteral("You are a doctor. Student describes symptoms politely in English.");
    case RolePlayScenario::interview:
      return QStringLiteral("You are an interviewer. Ask simple job/school interview questions.");
    case RolePlayScenario::school:
      return QStringLiteral(
          "You are a teacher. Student talks about school, classes and homework in English.");
    case RolePlayScenario::restaurant:
      return QStringLiteral("You are a waiter. Student orders food and asks for the bill in English.");
    case RolePlayScenario::travel:
      return QStringLiteral(
          "You are at a railway/bus station. Student asks for tickets and directions in English.");
    case RolePlayScenario::phone:
      return QStringLiteral(
          "You are on a phone call. Student practices a polite English phone conversation.");
  }
  return {};
}

// The trimmed text of an answer that came in time and cleanly; none otherwise.
std::optional<QString> answerText(const std::optional<GenerateOutcome>& outcome, const char* what) {
  // An empty outcome means that the time limit ran out. The 8 s in the message is written out, so
  // it has to be changed together with kReplyLimit.
  if (!outcome) {
    AppLogger::warning(QString::fromLatin1(what) + QStringLiteral(": no answer within 8 s"), kLabTag);
    return std::nullopt;
  }
  if (outcome->failure) {
    AppLogger::warning(QString::fromLatin1(what) + QStringLiteral(" failed: ") + outcome->failure->message,
                       kLabTag);
    return std::nullopt;
  }
  // An answer of nothing but white space comes back as an empty string, not as none. The callers
  // rely on the difference: checkPronunciation has a text of its own for it, while respond treats
  // both alike.
  return outcome->text.trimmed();
}

}  // namespace

// The settings are held by reference and must outlive the service; the key and the model name are
// read from them anew for each request, so a change takes effect with the next one.
EnglishLabService::EnglishLabService(SecureSettingsService& settings, QString modelEndpoint)
    : m_settings(settings), m_endpoint(std::move(modelEndpoint)) {}

DailyEnglish EnglishLabService::wordOfDayFor(int dayOfMonth) {
  // In C++ the remainder takes the sign of the dividend, so 5 is added and the remainder taken
  // again to keep the index within 0 to 4: -1 gives -1, then 4. Day 5 gives 0, Perseverance; day
  // 31 gives 1, Gratitude, as day 1 does.
  return dailyWords().at(static_cast<size_t>(((dayOfMonth % 5) + 5) % 5));
}

// Uses the device's local date, so the word changes at local midnight.
DailyEnglish EnglishLabService::wordOfDay() const {
  return wordOfDayFor(kit::LocalDateTime::now().day());
}

// The scenario matters only in role play; the other modes ignore it.
QString EnglishLabService::_systemPrompt(EnglishLabMode mode, RolePlayScenario scenario) {
  switch (mode) {
    case EnglishLabMode::practice:
      return QStringLiteral(
          "Help student practice spoken English. Correct gently. Hindi-English mix. Max 4 sentences.");
    case EnglishLabMode::hindiToEnglish:
      return QStringLiteral(
          "Translate Hindi to simple English. Show Hindi + English. Add one usage example.");
    case EnglishLabMode::englishToHindi:
      return QStringLiteral("Translate English to Hindi. Show both. Explain meaning simply for Class 6-10.");
    case EnglishLabMode::rolePlay:
      // The appended rules begin with a space because the scenario texts end right at their full
      // stop.
      return scenarioText(scenario) +
             QStringLiteral(
                 " Reply in short English sentences. Add Hindi hint in brackets if student struggles.");
    case EnglishLabMode::phrasebook:
      return QStringLiteral("Give a useful daily-use English phrase with its Hindi meaning.");
    case EnglishLabMode::grammar:
      return QStringLiteral("Explain a simple English grammar point in Hindi with examples.");
  }
  return {};
}

// Makes the answer without any network. The student's text is echoed only in the two translation
// modes, and the scenario is used only in role play, where its label opens the greeting.
QString EnglishLabService::_offlineFallback(EnglishLabMode mode, RolePlayScenario scenario,
                                            const QString& text) {
  switch (mode) {
    case EnglishLabMode::practice:
      return QStringLiteral("Great! Try saying: \"") + kPracticeSentence +
             QStringLiteral("\" / मैं हर दिन अंग्रेज़ी सीख रहा हूँ।");
    case EnglishLabMode::hindiToEnglish:
      return QStringLiteral("English: [Connect Gemini API in Settings for live translation]\nHindi input: ") +
             text;
    case EnglishLabMode::englishToHindi:
      return QStringLiteral("Hindi: [Connect Gemini API in Settings]\nEnglish: ") + text;
    case EnglishLabMode::rolePlay:
      return RolePlayScenarios::label(scenario).text() +
             QStringLiteral(": Hello! How can I help you today? (नमस्ते!)");
    case EnglishLabMode::phrasebook:
      return QStringLiteral("Open the Phrasebook below — it works fully offline.");
    case EnglishLabMode::grammar: return QStringLiteral("Open Grammar Tips below — it works fully offline.");
  }
  return {};
}

QStringList EnglishLabService::listeningPhrases() {
  QStringList phrases;
  for (const PhraseCategory& category : phrasebook()) {
    for (const Phrase& phrase : category.phrases) phrases.append(phrase.english);
  }
  for (const GrammarTip& tip : grammarTips()) phrases.append(tip.examples);
  for (const DailyEnglish& word : dailyWords()) phrases.append(word.example);
  phrases.append(kPracticeSentence);
  // Keeps the first occurrence of each phrase, so the order stays phrasebook, grammar examples,
  // daily words, practice sentence, even when a later source repeats an earlier one.
  phrases.removeDuplicates();
  return phrases;
}

// The text is taken by value because a coroutine outlives the call expression: a reference to the
// caller's string could dangle after the first co_await.
QCoro::Task<QString> EnglishLabService::respond(EnglishLabMode mode, RolePlayScenario scenario,
                                                QString text) {
  const QString key = co_await m_settings.getGeminiApiKey();
  // With no key, or with the placeholder still in its place, no request is sent and the offline
  // text is the answer.
  if (key.isEmpty() || key == QLatin1String(kPlaceholderKey))
    co_return _offlineFallback(mode, scenario, text);
  // Built before the wait, so that the offline text speaks the language shown when the student sent.
  const QString offline = _offlineFallback(mode, scenario, text);
  // Built before the await: GCC 12 does not compile a braced list inside an awaited expression.
  GenerativeModelOptions options{.name = m_settings.selectedGeminiModel(),
                                 .apiKey = key,
                                 .systemInstruction = _systemPrompt(mode, scenario),
                                 .endpoint = m_endpoint};
  // Only this one message is sent, without earlier turns, so the model answers each message on its
  // own.
  QList<Content> contents{Content::user(text)};
  std::optional<GenerateOutcome> outcome;
  try {
    // Options and contents are moved into the call and must not be used after it. The try covers
    // this call alone; an exception while the key is read passes on to whoever awaits respond.
    outcome = co_await generateContentWithin(std::move(options), std::move(contents), kReplyLimit);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Reply failed: ") + QString::fromUtf8(e.what()), kLabTag);
    co_return offline;
  }
  const std::optional<QString> reply = answerText(outcome, "Reply");
  // No answer and an empty answer both end in the offline text, so the student never sees a blank
  // reply.
  co_return reply && !reply->isEmpty() ? *reply : offline;
}

QCoro::Task<QString> EnglishLabService::checkPronunciation(QString text) {
  // Translated before the first wait, so a language switch during the request does not change this
  // fallback.
  const QString effort = ::tr("Good effort!", "अच्छा प्रयास!");
  const QString key = co_await m_settings.getGeminiApiKey();
  if (key.isEmpty()) co_return ::tr("Good effort! Keep practicing.", "अच्छा प्रयास! अभ्यास जारी रखें।");
  GenerativeModelOptions options{
      .name = m_settings.selectedGeminiModel(),
      .apiKey = key,
      .systemInstruction = QStringLiteral(
          "You are an English pronunciation coach for Indian students. Give brief, encouraging feedback "
          "in Hindi-English mix. Mention 1-2 specific improvements. Max 3 sentences."),
      .endpoint = m_endpoint};
  // The model gets the spoken words as text only, with no sound, and its feedback rests on that
  // text.
  QList<Content> contents{Content::user(QStringLiteral("Student spoke: \"") + text +
                                        QStringLiteral("\"\nGive pronunciation feedback."))};
  std::optional<GenerateOutcome> outcome;
  try {
    outcome = co_await generateContentWithin(std::move(options), std::move(contents), kReplyLimit);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Feedback failed: ") + QString::fromUtf8(e.what()), kLabTag);
    co_return effort;
  }
  const std::optional<QString> feedback = answerText(outcome, "Feedback");
  if (!feedback) co_return effort;
  // Three endings: no usable answer gives the "Good effort!" text above, an answer that is empty
  // after trimming gives this fixed line, and anything else is shown as the model wrote it.
  co_return feedback->isEmpty() ? QStringLiteral("Nice try! Practice again.") : *feedback;
}

// The endpoint is taken from the deployment settings when the service is made and kept as its own
// copy, so a later change there does not reach an existing service.
const kit::Provider<EnglishLabService> englishLabServiceProvider{
    QStringLiteral("englishLabServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<EnglishLabService>(ref.read(secureSettingsServiceProvider),
                                                 ref.read(deploymentSettingsProvider).generativeAiEndpoint);
    }};

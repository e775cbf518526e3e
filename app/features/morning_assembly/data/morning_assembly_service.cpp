/*
 * Asks a generative model for the day's news and speaks the assembly's texts through a speech
 * engine of its own. The two halves do not depend on each other: the news needs the key, the model
 * name and the endpoint, the voice only m_tts, which stays null when no engine can be had. They
 * also fail differently: fetchNews answers with the fixed headline, while speak throws so that the
 * caller can tell the user.
 */
#include "features/morning_assembly/data/morning_assembly_service.h"

#include "core/ai/generative_model.h"
#include "core/config/deployment_settings.h"
#include "core/logging/app_logger.h"
#include "core/security/secure_settings_service.h"
#include "engine/plugins/text_to_speech.h"
#include "kit/async.h"
#include "kit/date_time.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString kAssemblyTag = QStringLiteral("MorningAssemblyService");

// The parameters are taken by value because the coroutine outlives the expression that called it;
// a reference could dangle after the first co_await. The key arrives as a task and is awaited
// here, so an error in reading it comes out through this task.
QCoro::Task<QString> assemblyNews(QCoro::Task<QString> key, QString modelName, QString endpoint) {
  const QString apiKey = co_await std::move(key);
  if (apiKey.isEmpty() || apiKey == QLatin1String(MorningAssemblyService::kPlaceholderKey)) {
    co_return MorningAssembly::newsFallback();
  }
  GenerativeModelOptions options{
      .name = modelName,
      .apiKey = apiKey,
      .systemInstruction =
          QStringLiteral("Give 2 brief positive news headlines for Indian school morning assembly. "
                         "One in English, one in Hindi. Max 2 sentences each. Educational tone."),
      .endpoint = endpoint};
  // The first ten characters of an ISO 8601 time are its date, yyyy-MM-dd.
  const QString today = kit::LocalDateTime::now().toIso8601().left(10);
  QList<Content> contents{
      Content::user(QStringLiteral("Today is ") + today + QStringLiteral(". School news please."))};
  const std::optional<GenerateOutcome> outcome = co_await generateContentWithin(
      std::move(options), std::move(contents), std::chrono::milliseconds(MorningAssemblyService::kNewsLimit));
  // No outcome at all means the time limit ran out; an outcome may still carry a failure, or a
  // text that is blank once trimmed. Each of these ends in the fixed headline.
  if (!outcome) {
    AppLogger::warning(QStringLiteral("No news within 8 s: the fixed headline is read"), kAssemblyTag);
    co_return MorningAssembly::newsFallback();
  }
  if (outcome->failure) {
    AppLogger::warning(QStringLiteral("News not fetched: ") + outcome->failure->message, kAssemblyTag);
    co_return MorningAssembly::newsFallback();
  }
  const QString text = outcome->text.trimmed();
  co_return text.isEmpty() ? MorningAssembly::newsFallback() : text;
}

}  // namespace

MorningAssemblyService::MorningAssemblyService(SecureSettingsService& settings, const AppPlugins& plugins,
                                               QString modelEndpoint)
    : m_settings(settings), m_endpoint(std::move(modelEndpoint)) {
  if (auto* kind = plugins.find<engine::TextToSpeech>()) m_tts.reset(kind->createEngine(nullptr));
  if (!m_tts) {
    AppLogger::warning(QStringLiteral("No speech engine on this PC: the assembly stays silent"),
                       kAssemblyTag);
    // m_tts stays null from here on, which is why speak, stop and the destructor test it.
    return;
  }
  m_tts->setLanguage(QStringLiteral("hi-IN"));
  m_tts->setSpeechRate(kSpeechRate);
  // A step is spoken whole before an auto run waits and moves on.
  m_tts->awaitSpeakCompletion(true);
}

MorningAssemblyService::~MorningAssemblyService() {
  if (m_tts) m_tts->stop();
}

QList<AssemblyContent> MorningAssemblyService::buildSequence() const {
  return MorningAssembly::sequenceForDay(kit::LocalDateTime::now().day());
}

QCoro::Task<QString> MorningAssemblyService::fetchNews() {
  try {
    // The co_await has to stand inside the try: returning the task unawaited would let its
    // exceptions pass the catch below.
    co_return co_await assemblyNews(m_settings.getGeminiApiKey(), m_settings.selectedGeminiModel(),
                                    m_endpoint);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("News not fetched: ") + QString::fromUtf8(e.what()), kAssemblyTag);
  }
  co_return MorningAssembly::newsFallback();
}

// As this is a coroutine, its exceptions reach the caller at the co_await, not at the call.
QCoro::Task<> MorningAssemblyService::speak(QString text) {
  if (!m_tts) throw std::runtime_error("no speech engine on this PC");
  m_tts->stop();
  // The callback holds a copy of this future, and completing the copy wakes the co_await below. An
  // empty optional means the text was spoken or stopped, a string is the engine's error.
  kit::Future<std::optional<QString>> spoken;
  m_tts->speak(text, [spoken](std::optional<QString> error) mutable { spoken.complete(std::move(error)); });
  const std::optional<QString> error = co_await spoken;
  if (error) throw std::runtime_error(error->toStdString());
}

void MorningAssemblyService::stop() {
  if (m_tts) m_tts->stop();
}

const kit::Provider<MorningAssemblyService> morningAssemblyServiceProvider{
    QStringLiteral("morningAssemblyServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<MorningAssemblyService>(
          ref.read(secureSettingsServiceProvider), ref.read(appPluginsProvider),
          ref.read(deploymentSettingsProvider).generativeAiEndpoint);
    }};

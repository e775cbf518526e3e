/*
 * Asks the selected model one question and gives back its text or none. usableKey comes first and
 * its result is passed to ask, which does not check the key again; ask then gathers settings,
 * endpoint and limits into fresh options and writes to the log why an answer is lacking.
 */
#include "core/ai/online_model_request.h"

#include "core/ai/generative_model.h"
#include "core/config/deployment_settings.h"
#include "core/logging/app_logger.h"
#include "core/security/secure_settings_service.h"

#include <exception>

namespace {

constexpr char kOnlineModelTag[] = "OnlineModelRequests";

}  // namespace

QCoro::Task<std::optional<QString>> OnlineModelRequests::usableKey() {
  QString key;
  try {
    key = co_await m_settings.getGeminiApiKey();
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (key.isEmpty() || key == QLatin1String(kPlaceholderKey)) co_return std::nullopt;
  co_return key;
}

QCoro::Task<std::optional<QString>> OnlineModelRequests::ask(QString key, Ask ask) {
  Content content = Content::user(std::move(ask.text));
  if (!ask.jpeg.isEmpty())
    content.parts.append(ContentPart::image(std::move(ask.jpeg), QStringLiteral("image/jpeg")));
  try {
    // The instruction is a plain string here, so it is sent even when empty. Generation settings
    // stay unset and are left out of the request.
    GenerativeModelOptions options{.name = m_settings.selectedGeminiModel(),
                                   .apiKey = std::move(key),
                                   .systemInstruction = std::move(ask.systemInstruction),
                                   .endpoint = m_endpoint,
                                   .connectTimeout = kConnectLimit,
                                   .receiveTimeout = kReceiveLimit};
    // GCC 12 does not compile a braced list inside an awaited expression.
    QList<Content> contents{content};
    // The network limits run on the wall clock only; the whole wait is bounded on the program's clock too.
    const std::optional<GenerateOutcome> answered =
        co_await generateContentWithin(std::move(options), std::move(contents), kAnswerLimit);
    // Two layers: no value means the limit passed, while a value may still hold a failure.
    if (!answered) {
      AppLogger::info(QStringLiteral("no online answer in time"), kOnlineModelTag);
      co_return std::nullopt;
    }
    const GenerateOutcome& outcome = *answered;
    if (!outcome.completed()) {
      // The failure's text only: the key is never part of it.
      AppLogger::info(QStringLiteral("no online answer: ") + outcome.failure->message, kOnlineModelTag);
      co_return std::nullopt;
    }
    // Empty text is still an answer and differs from none; partial text beside a failure was
    // dropped above.
    co_return outcome.text;
  } catch (const std::exception& e) {
    AppLogger::info(QStringLiteral("no online answer: ") + QString::fromUtf8(e.what()), kOnlineModelTag);
    co_return std::nullopt;
  }
}

const kit::Provider<OnlineModelRequests> onlineModelRequestsProvider{
    QStringLiteral("onlineModelRequestsProvider"), [](kit::Ref& ref) {
      // The settings service is kept by reference and must outlive this object; the endpoint is
      // its own copy.
      return std::make_shared<OnlineModelRequests>(ref.read(secureSettingsServiceProvider),
                                                   ref.read(deploymentSettingsProvider).generativeAiEndpoint);
    }};

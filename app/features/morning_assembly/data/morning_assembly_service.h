#pragma once

#include "core/platform/app_plugins.h"
#include "features/morning_assembly/domain/assembly_content.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

class SecureSettingsService;
namespace engine {
class TextToSpeechEngine;
}

// The morning assembly's texts, news and voice: its own speech engine in "hi-IN" at rate 0.45 (the
// saved teaching voice is not applied), and the day's two headlines asked of the generative model.
class MorningAssemblyService {
 public:
  static constexpr double kSpeechRate = 0.45;
  // The news gives way to the fixed headline when the model has not answered by then.
  static constexpr std::chrono::seconds kNewsLimit{8};
  static constexpr const char* kPlaceholderKey = "YOUR_GEMINI_API_KEY";

  MorningAssemblyService(SecureSettingsService& settings, const AppPlugins& plugins, QString modelEndpoint);
  ~MorningAssemblyService();
  MorningAssemblyService(const MorningAssemblyService&) = delete;
  MorningAssemblyService& operator=(const MorningAssemblyService&) = delete;

  // The four steps in order, with today's thought.
  QList<AssemblyContent> buildSequence() const;
  // The day's news text, or the fixed headline without a key, on any failure, on an empty answer and
  // after 8 s without one. Never fails.
  QCoro::Task<QString> fetchNews();
  // Stops what the engine says, then speaks `text`; completes once it has been spoken or stopped.
  // Throws std::runtime_error when there is no engine or the engine refuses.
  QCoro::Task<> speak(QString text);
  void stop();

 private:
  SecureSettingsService& m_settings;
  QString m_endpoint;
  std::unique_ptr<engine::TextToSpeechEngine> m_tts;
};

extern const kit::Provider<MorningAssemblyService> morningAssemblyServiceProvider;

/*
 * Speaks text through an engine obtained once at construction; language and rate are set again
 * before each utterance.
 */
#include "features/english_lab/presentation/english_speech.h"

#include "core/platform/app_plugins.h"
#include "engine/plugins/text_to_speech.h"
#include "kit/provider.h"

EnglishSpeech::EnglishSpeech(kit::ProviderContainer& container, QObject* owner, double rate) : m_rate(rate) {
  if (auto* tts = container.read(appPluginsProvider).find<engine::TextToSpeech>())
    m_engine = tts->createEngine(owner);
}

void EnglishSpeech::speak(const QString& text, bool interrupt) {
  // Null without a plugin, and again once the engine is destroyed, since m_engine is a QPointer.
  if (!m_engine) return;
  if (interrupt) m_engine->stop();
  (void)m_engine->setLanguage(QStringLiteral("en-IN"));
  (void)m_engine->setSpeechRate(m_rate);
  m_engine->speak(text, {});
}

void EnglishSpeech::stop() {
  if (m_engine) m_engine->stop();
}

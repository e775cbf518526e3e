#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/text_to_speech.h"
#include "plugins/language_tts/espeak_synthesizer.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace plugins {

// Where an engine's speech is heard: 16-bit mono samples played to their end.
class SpeechOutput : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Why nothing can be heard now (no sound device), else nothing.
  virtual std::optional<QString> unavailable() const = 0;
  // Starts playing `pcm`; an error text when it cannot start.
  virtual std::optional<QString> play(const QByteArray& pcm, int sampleRate) = 0;
  virtual void stop() = 0;

 signals:
  void finished();
  void failed(const QString& error);
};

using SpeechOutputFactory = std::function<SpeechOutput*(QObject* parent)>;

// The system's default sound output through Qt Multimedia.
SpeechOutput* createSystemSpeechOutput(QObject* parent);

// One engine over the process's espeak-ng: its own settings, applied to each of its utterances, and
// its own sound output. Utterances are spoken one after another.
class EspeakTtsEngine final : public engine::TextToSpeechEngine {
  Q_OBJECT
 public:
  EspeakTtsEngine(SpeechOutput* output, QObject* parent);
  ~EspeakTtsEngine() override;

  std::optional<QString> setLanguage(const QString& locale) override;
  std::optional<QString> setVoice(const QVariantMap& voice) override;
  std::optional<QString> setSpeechRate(double rate) override;
  std::optional<QString> setPitch(double pitch) override;
  std::optional<QString> setVolume(double volume) override;
  engine::TtsReply voices() override;
  void awaitSpeakCompletion(bool await) override { m_awaitCompletion = await; }
  void speak(const QString& text, SpeakDone done) override;
  void stop() override;
  void setCompletionHandler(std::function<void()> handler) override { m_onCompletion = std::move(handler); }

 private:
  struct Pending {
    QString text;
    SpeakDone done;
  };

  void _next();
  void _synthesised(quint64 utterance, EspeakAudio audio);
  void _finishCurrent(std::optional<QString> error, bool completed);
  EspeakVoiceChoice _choice() const;

  SpeechOutput* m_output;
  QString m_language = QStringLiteral("en-US");
  // The voice set: its identifier, or its name and locale while the voices are not listed yet.
  struct ChosenVoice {
    QByteArray identifier;
    QString name;
    QString locale;
  };
  ChosenVoice m_voice;
  double m_rate = 0.5;
  double m_pitch = 1.0;
  double m_volume = 1.0;
  bool m_awaitCompletion = false;
  std::function<void()> m_onCompletion;

  std::deque<Pending> m_queue;
  std::optional<Pending> m_current;
  bool m_reported = false;  // the current utterance's done was called when it started
  quint64 m_utterance = 0;
  std::shared_ptr<std::atomic_bool> m_cancelled;
};

// The text-to-speech kind: engines over libespeak-ng, each with an output from `outputs`.
class LanguageTtsPlugin final : public engine::TextToSpeech {
 public:
  explicit LanguageTtsPlugin(SpeechOutputFactory outputs = &createSystemSpeechOutput)
      : m_outputs(std::move(outputs)) {}
  engine::TextToSpeechEngine* createEngine(QObject* parent) override;

 private:
  SpeechOutputFactory m_outputs;
};

}  // namespace plugins

void RegisterLanguageTtsPlugin(engine::PluginRegistrar& registrar);

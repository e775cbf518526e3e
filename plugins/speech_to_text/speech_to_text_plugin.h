#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/speech_to_text.h"
#include "kit/clock.h"
#include "plugins/audio_input/audio_input.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace plugins {

class PhraseDecoder;

// The recogniser over pocketsphinx and the US English model: English locales only, and only with a
// phrase list (the model's full language model heard nonsense in classroom speech), which it turns
// into a grammar. Its time limits run on the program's clock.
class SpeechToTextPlugin final : public QObject, public engine::SpeechToText {
  Q_OBJECT
 public:
  struct Options {
    // Where the acoustic model and the pronouncing dictionary lie.
    QString modelDir;
    AudioInputFactory inputs;
  };
  // The model folder the build found (pocketsphinx's model folder, "en-us" in it).
  static QString installedModelDir();

  explicit SpeechToTextPlugin(Options options);
  SpeechToTextPlugin();
  ~SpeechToTextPlugin() override;

  bool initialize(QObject* listener, StatusHandler onStatus, ErrorHandler onError) override;
  void listen(QObject* listener, engine::SpeechListenOptions options, ResultHandler onResult) override;
  void stop() override;
  bool isListening() const override { return m_listening; }

 private:
  struct Registration {
    QPointer<QObject> listener;
    StatusHandler onStatus;
    ErrorHandler onError;
  };
  const Registration* _registration(QObject* listener);
  AudioInput& _input();
  // The decoder for `phrases`: the last one made when the phrases are the same.
  std::optional<QString> _prepareDecoder(const QStringList& phrases);
  void _failLater(QObject* listener, const QString& error);
  void _onSamples(const QByteArray& pcm);
  void _armPause();
  // Ends listening: `error` first when there is one, then the final result (unless dropped), then
  // "notListening" and "done".
  void _finish(bool deliverResult, std::optional<QString> error = std::nullopt);

  Options m_options;
  std::vector<Registration> m_registrations;
  AudioInput* m_input = nullptr;
  std::unique_ptr<PhraseDecoder> m_decoder;
  QStringList m_decoderPhrases;

  bool m_listening = false;
  QPointer<QObject> m_listener;
  ResultHandler m_onResult;
  engine::SpeechListenOptions m_listen;
  QString m_lastPartial;
  kit::TimerHandle m_listenTimer;
  kit::TimerHandle m_pauseTimer;
};

}  // namespace plugins

void RegisterSpeechToTextPlugin(engine::PluginRegistrar& registrar);

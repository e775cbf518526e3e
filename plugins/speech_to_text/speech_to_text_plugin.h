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
//
// Making a decoder loads the acoustic model (about half a second), so it is made on a worker, one at a
// time, and kept for the next listening with the same phrases. A listening waits for its decoder:
// "listening" says when the microphone is open, and a stop or another listening meanwhile ends the
// waiting one without ever opening it.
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
  bool isListening() const override { return m_listening || m_waiting.has_value(); }

 private:
  struct Registration {
    QPointer<QObject> listener;
    StatusHandler onStatus;
    ErrorHandler onError;
  };
  // A listening asked for whose decoder is still being made.
  struct Request {
    QPointer<QObject> listener;
    engine::SpeechListenOptions options;
    ResultHandler onResult;
  };
  // A decoder made on the worker, or why none could be.
  struct Built {
    std::shared_ptr<PhraseDecoder> decoder;
    QString error;
  };

  const Registration* _registration(QObject* listener);
  AudioInput& _input();
  // Starts the waiting listening once its decoder is there, or has it made.
  void _advance();
  void _build(const QStringList& phrases);
  void _built(const QStringList& phrases, Built built);
  void _begin(Request request);
  // The waiting listening ends unopened: "notListening" and "done" now.
  void _dropWaiting();
  void _failLater(QObject* listener, const QString& error);
  void _onSamples(const QByteArray& pcm);
  void _armPause();
  // Ends listening: `error` first when there is one, then the final result (unless dropped), then
  // "notListening" and "done".
  void _finish(bool deliverResult, std::optional<QString> error = std::nullopt);
  void _reportEnd(QObject* listener, const std::optional<QString>& error, const ResultHandler& onResult,
                  const QString& heard);

  Options m_options;
  std::vector<Registration> m_registrations;
  AudioInput* m_input = nullptr;
  // The last decoder made, for `m_decoderPhrases`; used on this thread only while no build runs.
  std::shared_ptr<PhraseDecoder> m_decoder;
  QStringList m_decoderPhrases;
  bool m_building = false;
  std::optional<Request> m_waiting;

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

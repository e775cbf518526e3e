#pragma once

#include "engine/plugin.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace engine {

// What an engine answers to a question: a value, or the text of the failure.
struct TtsReply {
  QVariant value;
  std::optional<QString> error;
};

// One speaking voice of a component. Each engine keeps its own language, voice, rate, pitch and
// volume, which apply to its next utterances only; engines never share them. Every call runs on the
// UI thread, and so does every callback.
class TextToSpeechEngine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TextToSpeechEngine() override;

  // What `speak` reports: nothing on success, else why it failed.
  using SpeakDone = std::function<void(std::optional<QString> error)>;

  // A locale such as "hi-IN": the language's default voice speaks until a voice is set.
  virtual std::optional<QString> setLanguage(const QString& locale) = 0;
  // An installed voice as `voices` lists it: {"name": ..., "locale": ...}.
  virtual std::optional<QString> setVoice(const QVariantMap& voice) = 0;
  // 0.0 (slowest) to 1.0 (fastest); 0.5 is a calm reading speed.
  virtual std::optional<QString> setSpeechRate(double rate) = 0;
  // 1.0 is the voice's own pitch; 0.5 to 2.0 is the useful range.
  virtual std::optional<QString> setPitch(double pitch) = 0;
  // 0.0 (silent) to 1.0 (full).
  virtual std::optional<QString> setVolume(double volume) = 0;
  // The installed voices: a list of maps with "name" and "locale".
  virtual TtsReply voices() = 0;

  // Whether `speak` reports once the text has been spoken (true) or once it starts (false, the default).
  virtual void awaitSpeakCompletion(bool await) = 0;
  // Speaks `text` after whatever this engine is still saying. `done` is called exactly once; a `stop`
  // before that calls it without an error.
  virtual void speak(const QString& text, SpeakDone done) = 0;
  // Ends what this engine says now and drops what it was still to say.
  virtual void stop() = 0;
  // Called each time an utterance has been spoken to its end (not when it was stopped or failed).
  virtual void setCompletionHandler(std::function<void()> handler) = 0;
};

// The text-to-speech kind: makes engines, one per component that speaks.
class TextToSpeech : public Plugin {
 public:
  ~TextToSpeech() override;
  // A new engine owned by `parent`.
  virtual TextToSpeechEngine* createEngine(QObject* parent) = 0;
};

}  // namespace engine

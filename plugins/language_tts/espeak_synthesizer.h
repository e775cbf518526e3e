#pragma once

#include "plugins/language_tts/espeak_parameters.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace plugins {

// An installed espeak-ng voice: its name, its locale as a language tag with an upper-case region
// ("hi", "en-US"), and the identifier espeak-ng selects it by.
struct EspeakVoice {
  QString name;
  QString locale;
  QByteArray identifier;
};

// The locale of an espeak-ng language name: "en-us" -> "en-US", "hi" -> "hi", "en-gb-x-rp" -> "en-GB-x-rp".
QString localeOfEspeakLanguage(const QByteArray& language);
// The language code of a locale: the part before its first "-", lower-cased.
QString languageCodeOf(const QString& locale);
// The identifier of the voice named `name` (of `locale`, when one is given), or empty.
QByteArray identifierOfVoice(const QList<EspeakVoice>& voices, const QString& name, const QString& locale);

// What one utterance is spoken with.
struct EspeakVoiceChoice {
  QByteArray identifier;  // a voice of voices(); empty: the default voice of `language`
  QByteArray language;    // an espeak-ng language name such as "hi-in"
  EspeakParameters parameters;
  // A voice chosen by name before the voices were listed, looked up when it is to speak.
  QString voiceName;
  QString voiceLocale;
};

// 16-bit mono samples at `sampleRate`, or why there are none.
struct EspeakAudio {
  QByteArray pcm;
  int sampleRate = 0;
  std::optional<QString> error;
};

// The one espeak-ng of the process. The library keeps global state (the voice, the parameters, one
// callback), so a single thread of ours owns it and serves every engine from a queue, one utterance
// at a time, each with the voice and parameters it was submitted with.
class EspeakSynthesizer {
 public:
  static EspeakSynthesizer& instance();
  ~EspeakSynthesizer();

  // The installed voices once listed, without waiting; nothing before.
  std::optional<QList<EspeakVoice>> listedVoices();
  // The installed voices, mbrola voices left out (they need a program that is not installed).
  // Waits for the library to start when it has not yet; an error text when it cannot.
  std::optional<QString> voices(QList<EspeakVoice>& out);

  // Queues `text` (UTF-8); `done` is called on the synthesis thread with its audio. Setting `cancelled`
  // ends the synthesis early (done then gets what was made so far).
  void submit(QByteArray text, EspeakVoiceChoice choice, std::shared_ptr<std::atomic_bool> cancelled,
              std::function<void(EspeakAudio)> done);

 private:
  EspeakSynthesizer();
  void _run();
  std::optional<QString> _start();
  // Under m_mutex: the start, queued ahead of every utterance the first time it is asked for.
  std::shared_future<std::optional<QString>> _queueStart();
  // On the synthesis thread: the voice `choice` speaks with, or why there is none.
  std::optional<QString> _selectVoice(const EspeakVoiceChoice& choice);

  struct Job {
    std::function<void()> run;
  };

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_quit = false;
  // Owned by the synthesis thread.
  bool m_started = false;
  std::optional<QString> m_startError;
  int m_sampleRate = 0;
  // Under m_mutex: the voices once listed, so that asking again never waits behind an utterance.
  std::optional<QList<EspeakVoice>> m_listed;
  std::shared_future<std::optional<QString>> m_starting;
  std::thread m_thread;
};

}  // namespace plugins

/*
 * Synthesises speech with espeak-ng on one worker thread and returns each utterance as a whole
 * block of PCM. Requests become jobs in m_jobs, guarded by m_mutex, and _run takes them one at a
 * time, which keeps the calls into the library in sequence. The first job that needs the library
 * starts it through _start, which also fills the voice list that other threads read under the
 * mutex. Callbacks given to submit run on the worker, so a slow one delays every job behind it.
 */
#include "plugins/language_tts/espeak_synthesizer.h"

#include <espeak-ng/speak_lib.h>


namespace plugins {

namespace {

// The utterance being synthesised; the library hands it back to the callback as its user data.
struct Current {
  QByteArray pcm;
  std::shared_ptr<std::atomic_bool> cancelled;
};

// Receives the audio piece by piece and appends it to the utterance. Samples are 16 bits wide, so
// a count of 100 adds 200 bytes. Returning 1 asks the library to stop, which is how a cancel takes
// effect in the middle of an utterance; 0 lets it go on.
int onSynth(short* samples, int count, espeak_EVENT* events) {
  auto* current = events ? static_cast<Current*>(events->user_data) : nullptr;
  if (!current) return 0;
  if (samples && count > 0) {
    current->pcm.append(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(count) * 2);
  }
  return current->cancelled && current->cancelled->load() ? 1 : 0;
}

// The first language a voice speaks: its languages field is a list of a priority byte followed by a
// zero-terminated name, ended by an empty name.
QByteArray firstLanguage(const espeak_VOICE& voice) {
  if (!voice.languages || voice.languages[0] == 0) return {};
  return QByteArray(voice.languages + 1);
}

}  // namespace

// "en-us" becomes "en-US" and "en-gb-scotland" becomes "en-GB-scotland", while "es-419" stays as
// it is because only a two-character second part is raised. Splitting an empty name still yields
// one part, so parts[0] exists.
QString localeOfEspeakLanguage(const QByteArray& language) {
  QStringList parts = QString::fromUtf8(language).split(QLatin1Char('-'));
  parts[0] = parts[0].toLower();
  if (parts.size() > 1 && parts[1].size() == 2) parts[1] = parts[1].toUpper();
  return parts.join(QLatin1Char('-'));
}

QString languageCodeOf(const QString& locale) {
  return locale.section(QLatin1Char('-'), 0, 0).toLower();
}

// The first match in list order wins. The name must match exactly, the locale without regard to
// case, and an empty locale accepts any; no match gives an empty result.
QByteArray identifierOfVoice(const QList<EspeakVoice>& voices, const QString& name, const QString& locale) {
  for (const EspeakVoice& v : voices) {
    if (v.name == name && (locale.isEmpty() || v.locale.compare(locale, Qt::CaseInsensitive) == 0))
      return v.identifier;
  }
  return {};
}

EspeakSynthesizer& EspeakSynthesizer::instance() {
  static EspeakSynthesizer synthesizer;
  return synthesizer;
}

// The thread may enter _run at once, so the members it uses must be declared before m_thread.
EspeakSynthesizer::EspeakSynthesizer() : m_thread([this] { _run(); }) {}

EspeakSynthesizer::~EspeakSynthesizer() {
  {
    // Set under the mutex so the worker cannot miss it between testing its condition and going to
    // sleep. The join below then waits for the job in progress.
    std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void EspeakSynthesizer::_run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
      // Leaving, what is still queued is not spoken.
      if (m_quit) break;
      // The job is taken out and the lock released before it runs, because _start and _selectVoice
      // lock the same mutex and would deadlock.
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    job.run();
  }
  // No espeak_Terminate: the library's own worker ends with the process, and where a second copy of
  // this code shares the library (a test program that also opens the module) terminating would wait
  // for that worker forever.
}

std::optional<QString> EspeakSynthesizer::_start() {
  // Either outcome is remembered: after a success this returns nullopt, and after a failure the
  // same error without another attempt.
  if (m_started || m_startError) return m_startError;
  const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, 0);
  if (rate <= 0) {
    m_startError = QStringLiteral("espeak-ng could not start (its voice data is missing)");
    return m_startError;
  }
  m_started = true;
  m_sampleRate = rate;
  espeak_SetSynthCallback(&onSynth);
  QList<EspeakVoice> voices;
  if (const espeak_VOICE** list = espeak_ListVoices(nullptr)) {
    for (const espeak_VOICE** v = list; *v; ++v) {
      const QByteArray identifier = (*v)->identifier ? QByteArray((*v)->identifier) : QByteArray();
      if (identifier.startsWith("mb/") || !(*v)->name) continue;
      voices.append({QString::fromUtf8((*v)->name), localeOfEspeakLanguage(firstLanguage(**v)), identifier});
    }
  }
  // The list is built without the lock and only published under it, so listedVoices is not held up
  // by the enumeration.
  std::lock_guard lock(m_mutex);
  m_listed = std::move(voices);
  return std::nullopt;
}

std::shared_future<std::optional<QString>> EspeakSynthesizer::_queueStart() {
  // The caller must hold m_mutex. The future stays valid after the first call, so later callers
  // share it and no second start job is queued.
  if (!m_starting.valid()) {
    auto answer = std::make_shared<std::promise<std::optional<QString>>>();
    m_starting = answer->get_future().share();
    // Ahead of any utterance: nothing is spoken before the library has started anyway.
    m_jobs.push_front({[this, answer] { answer->set_value(_start()); }});
    m_wake.notify_one();
  }
  return m_starting;
}

std::optional<QList<EspeakVoice>> EspeakSynthesizer::listedVoices() {
  std::lock_guard lock(m_mutex);
  return m_listed;
}

// Blocks until the library has started, unless the list is already there. It must not be called on
// the worker before then, for instance from a done callback, as it would wait for a job only that
// thread can run.
std::optional<QString> EspeakSynthesizer::voices(QList<EspeakVoice>& out) {
  std::shared_future<std::optional<QString>> started;
  {
    std::lock_guard lock(m_mutex);
    if (m_listed) {
      out = *m_listed;
      return std::nullopt;
    }
    started = _queueStart();
  }
  // The lock is released by now, since _start needs it to publish the list. If the worker quits
  // with the start job still queued, the promise is destroyed unanswered and get() throws.
  try {
    if (auto error = started.get()) return error;
  } catch (const std::future_error&) {
    return QStringLiteral("espeak-ng has stopped");  // the program is ending
  }
  std::lock_guard lock(m_mutex);
  if (m_listed) out = *m_listed;
  return std::nullopt;
}

// An identifier is tried first, then a name, then the language. A name that is not installed is an
// error, but an identifier the library refuses falls back to the language.
std::optional<QString> EspeakSynthesizer::_selectVoice(const EspeakVoiceChoice& choice) {
  QByteArray identifier = choice.identifier;
  if (identifier.isEmpty() && !choice.voiceName.isEmpty()) {
    {
      std::lock_guard lock(m_mutex);
      if (m_listed) identifier = identifierOfVoice(*m_listed, choice.voiceName, choice.voiceLocale);
    }
    if (identifier.isEmpty()) return QStringLiteral("No installed voice is named ") + choice.voiceName;
  }
  espeak_ERROR chosen = EE_NOT_FOUND;
  if (!identifier.isEmpty()) chosen = espeak_SetVoiceByName(identifier.constData());
  if (chosen != EE_OK) {
    espeak_VOICE wanted{};
    wanted.languages = choice.language.constData();
    chosen = espeak_SetVoiceByProperties(&wanted);
  }
  if (chosen != EE_OK) return QStringLiteral("No installed voice speaks ") + QString::fromUtf8(choice.language);
  return std::nullopt;
}

// Returns at once. The job reads the cancel flag and calls done unchecked, so neither may be null;
// done runs once per job, except for jobs dropped at shutdown.
void EspeakSynthesizer::submit(QByteArray text, EspeakVoiceChoice choice,
                               std::shared_ptr<std::atomic_bool> cancelled, std::function<void(EspeakAudio)> done) {
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back({[this, text = std::move(text), choice = std::move(choice), cancelled = std::move(cancelled),
                       done = std::move(done)] {
      EspeakAudio audio;
      // Cancelled while still queued: the caller gets empty audio without an error.
      if (cancelled->load()) {
        done(std::move(audio));
        return;
      }
      if (const auto error = _start()) {
        audio.error = error;
        done(std::move(audio));
        return;
      }
      audio.sampleRate = m_sampleRate;
      if (const auto error = _selectVoice(choice)) {
        audio.error = error;
        done(std::move(audio));
        return;
      }
      espeak_SetParameter(espeakRATE, choice.parameters.wordsPerMinute, 0);
      espeak_SetParameter(espeakPITCH, choice.parameters.pitch, 0);
      espeak_SetParameter(espeakVOLUME, choice.parameters.volume, 0);
      Current current{{}, cancelled};
      // The size includes the terminating zero, so "abc" is passed as 4 bytes.
      const espeak_ERROR spoken = espeak_Synth(text.constData(), static_cast<size_t>(text.size()) + 1, 0,
                                               POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE, nullptr,
                                               &current);
      // The callback writes into current, which lives on this stack frame, so synthesis must have
      // ended before the job goes on.
      espeak_Synchronize();
      if (spoken != EE_OK) {
        audio.error = QStringLiteral("espeak-ng could not speak the text");
      } else {
        audio.pcm = std::move(current.pcm);
      }
      done(std::move(audio));
    }});
  }
  m_wake.notify_one();
}

}  // namespace plugins

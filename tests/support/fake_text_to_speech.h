#pragma once

// A text-to-speech kind for tests: its engines record every call in order ("setLanguage hi-IN",
// "setVoice B hi-IN", "setSpeechRate 0.85", "voices", "speak <text>", "stop", ...) in the one list
// of the kind, answer the voice list the test scripted (a list of maps, or anything else), fail the
// calls the test names, and finish an utterance only when the test says so.
#include "engine/plugins/text_to_speech.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace lumora::test {

class FakeTextToSpeech;

class FakeTtsEngine final : public engine::TextToSpeechEngine {
 public:
  FakeTtsEngine(FakeTextToSpeech& kind, QObject* parent) : engine::TextToSpeechEngine(parent), m_kind(kind) {}

  std::optional<QString> setLanguage(const QString& locale) override {
    return _call(QStringLiteral("setLanguage"), locale);
  }
  std::optional<QString> setVoice(const QVariantMap& voice) override {
    return _call(QStringLiteral("setVoice"), voice.value(QStringLiteral("name")).toString() + ' ' +
                                                 voice.value(QStringLiteral("locale")).toString());
  }
  std::optional<QString> setSpeechRate(double rate) override {
    return _call(QStringLiteral("setSpeechRate"), QString::number(rate));
  }
  std::optional<QString> setPitch(double pitch) override {
    return _call(QStringLiteral("setPitch"), QString::number(pitch));
  }
  std::optional<QString> setVolume(double volume) override {
    return _call(QStringLiteral("setVolume"), QString::number(volume));
  }
  engine::TtsReply voices() override;
  void awaitSpeakCompletion(bool await) override {
    m_await = await;
    _call(QStringLiteral("awaitSpeakCompletion"), await ? QStringLiteral("true") : QStringLiteral("false"));
  }
  void speak(const QString& text, SpeakDone done) override {
    if (auto error = _call(QStringLiteral("speak"), text)) {
      if (done) done(error);
      return;
    }
    if (!m_await && done) {
      done(std::nullopt);
      done = nullptr;
    }
    m_speaking.append(std::move(done));
  }
  void stop() override {
    _call(QStringLiteral("stop"), {});
    const QList<SpeakDone> dropped = std::exchange(m_speaking, {});
    for (const SpeakDone& done : dropped) {
      if (done) done(std::nullopt);
    }
  }
  void setCompletionHandler(std::function<void()> handler) override { m_onCompletion = std::move(handler); }

  // Ends the oldest utterance as spoken to its end; false when nothing is being said.
  bool finishSpeaking() {
    if (m_speaking.isEmpty()) return false;
    const SpeakDone done = m_speaking.takeFirst();
    if (done) done(std::nullopt);
    if (m_onCompletion) m_onCompletion();
    return true;
  }
  bool isSpeaking() const { return !m_speaking.isEmpty(); }

 private:
  std::optional<QString> _call(const QString& name, const QString& argument);

  FakeTextToSpeech& m_kind;
  bool m_await = false;
  QList<SpeakDone> m_speaking;
  std::function<void()> m_onCompletion;
};

class FakeTextToSpeech final : public engine::TextToSpeech {
 public:
  engine::TextToSpeechEngine* createEngine(QObject* parent) override {
    auto* engine = new FakeTtsEngine(*this, parent);
    engines.append(engine);
    return engine;
  }

  // {"name", "locale"} maps in the given order.
  void setVoices(const QList<std::pair<QString, QString>>& named) {
    QVariantList list;
    for (const auto& [name, locale] : named) {
      list << QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("locale"), locale}};
    }
    voiceList = list;
  }
  // The calls whose name begins with `prefix` ("speak", "set"), in order.
  QStringList callsOf(const QString& prefix) const {
    QStringList found;
    for (const QString& c : calls)
      if (c.startsWith(prefix)) found << c;
    return found;
  }

  QStringList calls;
  QVariant voiceList = QVariantList{};
  QSet<QString> failing;  // names of the calls that answer with an error
  QList<QPointer<FakeTtsEngine>> engines;
};

inline engine::TtsReply FakeTtsEngine::voices() {
  if (auto error = _call(QStringLiteral("voices"), {})) return {.value = {}, .error = error};
  return {.value = m_kind.voiceList, .error = std::nullopt};
}

inline std::optional<QString> FakeTtsEngine::_call(const QString& name, const QString& argument) {
  m_kind.calls << (argument.isEmpty() ? name : name + ' ' + argument);
  if (m_kind.failing.contains(name)) return name + QStringLiteral(" failed");
  return std::nullopt;
}

}  // namespace lumora::test

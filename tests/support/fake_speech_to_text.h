#pragma once

// A speech recogniser for tests: it answers `initialize` with `available`, records every listening,
// and delivers only what the test scripts (results, statuses, errors) to the component listening.
#include "engine/plugins/speech_to_text.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace lumora::test {

class FakeSpeechToText final : public engine::SpeechToText {
 public:
  bool initialize(QObject* listener, StatusHandler onStatus, ErrorHandler onError) override {
    m_listener = listener;
    m_onStatus = std::move(onStatus);
    m_onError = std::move(onError);
    return available;
  }
  void listen(QObject*, engine::SpeechListenOptions options, ResultHandler onResult) override {
    listenings.append(options);
    m_onResult = std::move(onResult);
    m_listening = true;
  }
  // As the real one: the last words heard come back as the final result, then the statuses.
  void stop() override {
    ++stops;
    if (!m_listening) return;
    m_listening = false;
    if (!m_heard.isEmpty() && m_onResult) m_onResult({.words = m_heard, .final = true});
    status(kNotListening);
    status(kDone);
  }
  bool isListening() const override { return m_listening; }

  // What the recogniser "heard", delivered to the listening component.
  void hear(const QString& words, bool final) {
    m_heard = words;
    if (final) m_listening = false;
    if (m_onResult) m_onResult({.words = words, .final = final});
  }
  void status(const char* name) {
    if (m_listener && m_onStatus) m_onStatus(QString::fromLatin1(name));
  }
  void fail(const QString& error) {
    m_listening = false;
    if (m_listener && m_onError) m_onError(error);
  }

  bool available = true;
  QList<engine::SpeechListenOptions> listenings;
  int stops = 0;

 private:
  QPointer<QObject> m_listener;
  StatusHandler m_onStatus;
  ErrorHandler m_onError;
  ResultHandler m_onResult;
  bool m_listening = false;
  QString m_heard;
};

}  // namespace lumora::test

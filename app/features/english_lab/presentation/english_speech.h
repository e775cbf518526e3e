#pragma once

#include <QPointer>
#include <QString>

class QObject;
namespace engine {
class TextToSpeechEngine;
}
namespace kit {
class ProviderContainer;
}

// A page's own English voice ("en-IN" at the page's rate). Speech is a help, never a condition: without
// a text-to-speech plugin the page is silent, and every failure of the engine is ignored.
class EnglishSpeech {
 public:
  EnglishSpeech(kit::ProviderContainer& container, QObject* owner, double rate);

  // Sets language and rate, then speaks `text`; with `interrupt` what is still being said ends first.
  void speak(const QString& text, bool interrupt);
  void stop();

 private:
  QPointer<engine::TextToSpeechEngine> m_engine;
  double m_rate;
};

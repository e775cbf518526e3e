#pragma once

#include "engine/plugin.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace engine {

// What the recogniser heard so far: the best words, and whether listening has ended with them.
struct SpeechRecognitionResult {
  QString words;
  bool final = false;
};

// How one listening runs.
struct SpeechListenOptions {
  // "en_IN", "en_US", "hi_IN", ...
  QString localeId;
  // The phrases to expect; the recogniser answers one of them or nothing.
  QStringList phrases;
  // Listening ends after this long at the latest...
  std::chrono::milliseconds listenFor{std::chrono::seconds(30)};
  // ...or once nothing has been said for this long.
  std::chrono::milliseconds pauseFor{std::chrono::seconds(3)};
  // Results that are not final are delivered as the words come in.
  bool partialResults = true;
  // An error drops what was heard instead of delivering it as the final result.
  bool cancelOnError = true;
};

// The speech recogniser of the application, one for every component that listens. A component
// registers its handlers with `initialize`; statuses, errors and results go to the component that
// listens at the time. Calls and callbacks run on the UI thread.
class SpeechToText : public Plugin {
 public:
  ~SpeechToText() override;

  using StatusHandler = std::function<void(const QString& status)>;
  using ErrorHandler = std::function<void(const QString& error)>;
  using ResultHandler = std::function<void(const SpeechRecognitionResult& result)>;

  // The statuses: listening has started; it has ended (after its final result, if any); all is over.
  static constexpr const char* kListening = "listening";
  static constexpr const char* kNotListening = "notListening";
  static constexpr const char* kDone = "done";

  // Registers (or replaces) `listener`'s handlers, which are dropped once it is destroyed. True when
  // speech can be recognised here (an input device and a recognition model are present).
  virtual bool initialize(QObject* listener, StatusHandler onStatus, ErrorHandler onError) = 0;
  // Starts listening for `listener` (initialised before), ending any listening of another. The
  // recogniser may first get ready off the UI thread: "listening" tells when it hears, and listening
  // counts from this call on. A failure (an unknown language, a device that does not open) reaches
  // the error handler from the event loop, followed by "notListening" and "done".
  virtual void listen(QObject* listener, SpeechListenOptions options, ResultHandler onResult) = 0;
  // Ends listening now, also one still getting ready (which then never opens the microphone): the
  // final result, "notListening" and "done" are delivered before it returns.
  virtual void stop() = 0;
  virtual bool isListening() const = 0;
};

}  // namespace engine

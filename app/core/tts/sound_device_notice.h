#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The one word a PC without a working sound device (or microphone) gets. Every voice feature reports
// here what its speech engine, player or recogniser answered when it could not be heard or could not
// hear; the application shell tells the user once per run and kind, at the bottom of the window where
// it covers no picture for long (SoundDeviceNoticeHost). Features that must report a failure of their
// own (an announcement nobody heard) still say so themselves. UI thread only.
class SoundDeviceNotice : public QObject {
  Q_OBJECT
 public:
  enum class Kind { output, input };

  static SoundDeviceNotice& instance();
  // A voice feature could not be heard (output) or could not hear (input), for `reason`.
  static void report(Kind kind, const QString& reason);
  // Whether `reason` from a speech engine, player or recogniser means there is no usable device.
  static bool meansNoDevice(const QString& reason);
  // What the user is told, in the active language.
  static QString message(Kind kind, const QString& reason);

  // The last reason reported of the kind, for tests and the shell.
  std::optional<QString> lastReason(Kind kind) const;
  void forgetForTests();

 signals:
  void reported(SoundDeviceNotice::Kind kind, const QString& reason);

 private:
  using QObject::QObject;
  std::optional<QString> m_output;
  std::optional<QString> m_input;
};

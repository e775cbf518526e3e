/*
 * Keeps the latest failure reason for sound output and for microphone input in one process-wide
 * object, and turns such a reason into a sentence for the user. A report stores the reason before
 * it emits the signal, so a slot that reads the stored reason finds the new one. Repeats are not
 * filtered here: a later report overwrites the earlier one of its kind and emits again.
 */
#include "core/tts/sound_device_notice.h"

#include "core/l10n/app_locale.h"

SoundDeviceNotice& SoundDeviceNotice::instance() {
  // Created on first use and never deleted, so the reference stays valid until the process ends.
  static auto* notice = new SoundDeviceNotice(nullptr);
  return *notice;
}

void SoundDeviceNotice::report(Kind kind, const QString& reason) {
  SoundDeviceNotice& notice = instance();
  (kind == Kind::output ? notice.m_output : notice.m_input) = reason;
  emit notice.reported(kind, reason);
}

bool SoundDeviceNotice::meansNoDevice(const QString& reason) {
  // The texts of the speech output, the media player and the microphone when no device serves them.
  for (const char* text : {"sound device", "sound output device", "audio input device"}) {
    if (reason.contains(QLatin1String(text), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// A reason that means no device gives a fixed sentence without the reason; another one is appended
// unchanged to the prefix.
QString SoundDeviceNotice::message(Kind kind, const QString& reason) {
  if (kind == Kind::input) {
    if (meansNoDevice(reason))
      return ::tr("No microphone: speaking to the program does not work on this PC",
                  "माइक्रोफ़ोन नहीं मिला: इस PC पर बोलकर बात नहीं हो सकती");
    return ::tr("The microphone could not be used: ", "माइक्रोफ़ोन काम नहीं कर सका: ") + reason;
  }
  if (meansNoDevice(reason))
    return ::tr("No sound device: voices and sounds cannot be heard on this PC",
                "ध्वनि उपकरण नहीं मिला: इस PC पर आवाज़ सुनाई नहीं देगी");
  return ::tr("The voice could not be heard: ", "आवाज़ सुनाई नहीं दी: ") + reason;
}

std::optional<QString> SoundDeviceNotice::lastReason(Kind kind) const {
  return kind == Kind::output ? m_output : m_input;
}

void SoundDeviceNotice::forgetForTests() {
  m_output.reset();
  m_input.reset();
}

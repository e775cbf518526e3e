#pragma once

#include "core/tts/sound_device_notice.h"

#include <QObject>

class QWidget;

// Shows each kind of SoundDeviceNotice once per run over the window of `context`.
class SoundDeviceNoticeHost : public QObject {
  Q_OBJECT
 public:
  explicit SoundDeviceNoticeHost(QWidget* context);
  bool told(SoundDeviceNotice::Kind kind) const;

 private:
  QWidget* m_context;
  bool m_toldOutput = false;
  bool m_toldInput = false;
};

#include "core/tts/presentation/sound_device_notice_host.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_snack_bar.h"

#include <QWidget>

namespace {
// Long enough to be read by a teacher at the board, short enough not to stand in the way.
constexpr int kNoticeMs = 8000;
}  // namespace

SoundDeviceNoticeHost::SoundDeviceNoticeHost(QWidget* context) : QObject(context), m_context(context) {
  connect(&SoundDeviceNotice::instance(), &SoundDeviceNotice::reported, this,
          [this](SoundDeviceNotice::Kind kind, const QString& reason) {
            bool& told = kind == SoundDeviceNotice::Kind::output ? m_toldOutput : m_toldInput;
            if (told) return;
            told = true;
            AppSnackBar::show(m_context, SoundDeviceNotice::message(kind, reason),
                              {.background = AppColors::color(AppColors::warning), .durationMs = kNoticeMs});
          });
}

bool SoundDeviceNoticeHost::told(SoundDeviceNotice::Kind kind) const {
  return kind == SoundDeviceNotice::Kind::output ? m_toldOutput : m_toldInput;
}

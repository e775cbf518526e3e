#pragma once

#include "core/tts/tts_settings.h"
#include "shared/widgets/app_bottom_sheet.h"

#include <QList>

class AppText;
class ChoiceChip;
class CircularProgress;
class Notice;
class QAbstractButton;
class QSlider;
class TtsSettingsService;

namespace engine {
class TextToSpeechEngine;
}
namespace kit {
class ProviderContainer;
}

// The sheet in which the teacher chooses the teaching voice: a style, an installed voice, volume,
// speed and pitch, with the test sentence after every choice. Every change is saved at once, so
// whatever was chosen stays when the sheet closes in any way. It speaks through an engine of its own,
// stopped when it closes.
class VoicePickerState : public AppBottomSheet {
  Q_OBJECT
 public:
  VoicePickerState(kit::ProviderContainer& ref, QWidget* page);
  ~VoicePickerState() override;

  const TtsSettings& settings() const { return m_settings; }
  bool voicesLoaded() const { return m_voicesLoaded; }
  const QList<TtsVoice>& voices() const { return m_voices; }
  engine::TextToSpeechEngine* ttsEngine() const { return m_engine; }

  // The sheet's parts, for tests and pictures.
  QList<ChoiceChip*> styleChips() const { return m_styleChips; }
  QSlider* volumeSlider() const { return m_sliders[0].slider; }
  QSlider* speedSlider() const { return m_sliders[1].slider; }
  QSlider* pitchSlider() const { return m_sliders[2].slider; }
  // The value texts beside the volume, speed and pitch sliders.
  QString volumeText() const;
  QString speedText() const;
  QString pitchText() const;
  bool showsWarning() const;
  bool showsInstallNote() const;
  QList<QAbstractButton*> voiceRows() const { return m_voiceRows; }

  void applyStyle(const VoiceStyle& style);
  void selectVoice(const TtsVoice& voice);
  void reset();
  void playTest();
  void saveAndClose();

  static QString testSentence();

 private:
  struct SliderRow {
    QSlider* slider = nullptr;
    AppText* value = nullptr;
    double low = 0;
    double high = 1;
  };

  void _build();
  void _loadVoices();
  void _save();
  void _refresh();
  void _refreshVoices();
  void _sliderMoved(int index, int position);

  const TtsSettingsService& m_svc;
  TtsSettings m_settings;
  engine::TextToSpeechEngine* m_engine = nullptr;
  QList<TtsVoice> m_voices;
  bool m_voicesLoaded = false;

  QWidget* m_warning = nullptr;
  QList<ChoiceChip*> m_styleChips;
  SliderRow m_sliders[3];
  CircularProgress* m_voicesProgress = nullptr;
  Notice* m_installNote = nullptr;
  QWidget* m_voiceList = nullptr;
  QList<QAbstractButton*> m_voiceRows;
};

// Opens the voice sheet over the window of `context` at 70 % of its height, draggable to 92 %; the
// sheet's closed() signal tells when it is gone. Null when `context` has no window.
VoicePickerState* showVoicePicker(QWidget* context, kit::ProviderContainer& ref);

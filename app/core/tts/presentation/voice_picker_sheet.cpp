/*
 * Keeps one working copy of the voice settings and lets each control on the sheet change it, save
 * it and show it again. Taps on a style or a voice go through copyWith(), _save(), _refresh() and
 * playTest() in that order; sliders follow the same path without the test sentence. _refresh()
 * copies the settings into the widgets, while _refreshVoices() rebuilds the voice rows and ends in
 * _refresh() to mark the current one. The widgets must exist before either runs, so the
 * constructor calls _build() first.
 */
#include "core/tts/presentation/voice_picker_sheet.h"

#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/theme/app_tokens.h"
#include "core/tts/sound_device_notice.h"
#include "core/tts/tts_settings_service.h"
#include "engine/plugins/text_to_speech.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/radio_row.h"
#include "shared/widgets/wheel_guard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kOpenShare = 0.70;
constexpr qreal kDraggedShare = 0.92;
constexpr int kSliderSteps = 1000;  // fine enough to move without visible steps
// Minimum widths for the texts on both sides of a slider, so that the three sliders line up and do
// not change length as the digits change, as long as the texts fit.
constexpr int kValueWidth = 52;
constexpr int kLabelWidth = 72;

// One installed voice: its name and under it its locale, both as plain text.
class VoiceRow final : public RadioRow {
 public:
  VoiceRow(const TtsVoice& voice, QWidget* parent) : RadioRow(AppSpace::xs, parent) {
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(new AppText(BiText(voice.name), {.role = AppType::body, .name = QStringLiteral("voiceName")}, this));
    names->addWidget(new AppText(BiText(voice.locale),
                                 {.role = AppType::caption, .color = AppColors::secondaryText,
                                  .name = QStringLiteral("voiceLocale")},
                                 this));
    content()->addLayout(names, 1);
  }
};

// Maps a setting to a slider position from 0 to kSliderSteps; _sliderMoved() does the reverse. A
// speed of 0.65 in the range 0.3 to 1.0 gives 0.35 / 0.7 * 1000 = 500. Clamping comes first, so a
// stored value outside the range puts the handle at the nearer end. `high` must be greater than
// `low`, or the division has no meaning.
int sliderPosition(double value, double low, double high) {
  const double limited = std::clamp(value, low, high);
  return static_cast<int>(std::lround((limited - low) / (high - low) * kSliderSteps));
}

}  // namespace

// Holds the settings service by reference, so the service has to outlive the sheet.
VoicePickerState::VoicePickerState(kit::ProviderContainer& ref, QWidget* page)
    : AppBottomSheet({.heightShare = kOpenShare,
                      .draggable = true,
                      .maxHeightShare = kDraggedShare,
                      .name = QStringLiteral("voicePicker")},
                     page),
      m_svc(ref.read(ttsSettingsServiceProvider)) {
  m_settings = m_svc.load();
  // Without the speech plugin m_engine stays null: the sheet can still be used and saved, but
  // playTest() returns without a sound.
  if (auto* tts = ref.read(appPluginsProvider).find<engine::TextToSpeech>()) m_engine = tts->createEngine(this);
  connect(this, &AppBottomSheet::closed, this, [this] {
    if (m_engine) m_engine->stop();
  });
  _build();
  _refresh();
  _refreshVoices();
  // Listed from the event loop, so the sheet is up (with its progress) while the engine answers.
  QTimer::singleShot(0, this, [this] { _loadVoices(); });
}

// Covers a sheet that is destroyed without closed() having been emitted, so the test sentence does
// not outlast it.
VoicePickerState::~VoicePickerState() {
  if (m_engine) m_engine->stop();
}

QString VoicePickerState::testSentence() {
  return ::tr("Hello children! I am your AI teacher. Today we will learn something new.",
              "नमस्ते बच्चों! मैं आपका AI शिक्षक हूँ। आज हम कुछ नया सीखेंगे।");
}

// Creates the widgets and their connections only; the values, marks and visibility are filled in
// by _refresh() and _refreshVoices(). The save button goes into column() instead of the body, so
// it stays below the body and is not part of its content.
void VoicePickerState::_build() {
  auto* body = new PageColumn({.width = PageColumn::Width::full,
                               .spacing = AppSpace::m,
                               .padding = QMargins(0, 0, AppSpace::xs, 0),
                               .name = QStringLiteral("voicePickerBody")},
                              panel());
  column()->addWidget(body, 1);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(AppSpace::s);
  titleRow->addWidget(new AppText(BiText("AI Teaching Voice", "AI पढ़ाने की आवाज़"),
                                  {.role = AppType::title, .name = QStringLiteral("voicePickerTitle")}),
                      1);
  auto* test = new AppButton(BiText("Test", "सुनें"), [this] { playTest(); },
                             {.icon = AppIcons::playArrow, .variant = AppButtonVariant::text});
  test->setObjectName(QStringLiteral("voiceTestButton"));
  titleRow->addWidget(test, 0, Qt::AlignVCenter);
  body->addLayout(titleRow);

  // The text and the Reset button share this one widget so that _refresh() can show or hide them
  // together.
  m_warning = new QWidget;
  m_warning->setObjectName(QStringLiteral("voiceWarning"));
  auto* warningRow = new QHBoxLayout(m_warning);
  warningRow->setContentsMargins(0, 0, 0, 0);
  warningRow->setSpacing(AppSpace::s);
  auto* warningText = new Notice({.tone = NoticeTone::warning, .name = QStringLiteral("voiceWarningText")});
  warningText->setMessage(BiText("No sound at all? A saved voice can silently break on Windows. Reset to fix it.",
                                 "बिल्कुल आवाज़ नहीं आ रही? Windows पर सेव की हुई आवाज़ कभी-कभी चुपचाप टूट जाती है। "
                                 "ठीक करने के लिए Reset दबाएँ।"));
  warningRow->addWidget(warningText, 1);
  auto* resetButton = new AppButton(BiText("Reset", "रीसेट"), [this] { reset(); },
                                    {.icon = AppIcons::refresh, .tone = ButtonTone::warning,
                                     .variant = AppButtonVariant::outlined});
  resetButton->setObjectName(QStringLiteral("voiceResetButton"));
  warningRow->addWidget(resetButton, 0, Qt::AlignVCenter);
  body->add(m_warning);

  body->add(new AppText(BiText("Choose a voice (tap to hear):", "आवाज़ चुनें (सुनने के लिए दबाएँ):"),
                        {.role = AppType::label, .color = AppColors::secondaryText}));
  auto* chips = new QWidget;
  auto* flow = new FlowLayout(chips, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  // Chips are appended in the order of styles(), because _refresh() pairs chip and style by index.
  for (const VoiceStyle& style : TtsSettingsService::styles()) {
    auto* chip = new ChoiceChip(BiText(style.label), {}, chips);
    connect(chip, &QAbstractButton::clicked, this, [this, style] { applyStyle(style); });
    flow->addWidget(chip);
    m_styleChips << chip;
  }
  body->add(chips);

  // Index 0 is volume, 1 speed and 2 pitch in these three tables, in m_sliders, in _refresh() and
  // in _sliderMoved(); a change of order has to be made in all of them and in the header's
  // accessors.
  const BiText labels[3] = {BiText("Volume", "आवाज़"), BiText("Speed", "गति"), BiText("Pitch", "सुर")};
  const double ranges[3][2] = {{0.1, 1.0}, {0.3, 1.0}, {0.5, 2.0}};
  const char* names[3] = {"voiceVolume", "voiceSpeed", "voicePitch"};
  for (int i = 0; i < 3; ++i) {
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    auto* label = new AppText(labels[i], {.role = AppType::label, .wrap = false});
    label->setMinimumWidth(kLabelWidth);
    row->addWidget(label);
    SliderRow& s = m_sliders[i];
    s.low = ranges[i][0];
    s.high = ranges[i][1];
    s.slider = new QSlider(Qt::Horizontal);
    s.slider->setObjectName(QString::fromLatin1(names[i]));
    guardWheel(s.slider);
    s.slider->setRange(0, kSliderSteps);
    // A page step is 50 of 1000 positions, a twentieth of the range: 0.035 for speed, whose range
    // is 0.7 wide.
    s.slider->setPageStep(kSliderSteps / 20);
    connect(s.slider, &QSlider::sliderMoved, this, [this, i](int position) { _sliderMoved(i, position); });
    // While dragging, the positions change only m_settings and the texts; the store is written
    // once, on release.
    connect(s.slider, &QSlider::sliderReleased, this, [this] { _save(); });
    // A key or the wheel moves the slider without a press: that step is a move and a let-go at once.
    connect(s.slider, &QSlider::actionTriggered, this, [this, i](int action) {
      // Drags are already handled by sliderMoved and sliderReleased; letting them through here
      // would save at every position.
      if (action == QAbstractSlider::SliderMove || m_sliders[i].slider->isSliderDown()) return;
      // actionTriggered arrives before the slider has taken its new value, so value() is read one
      // turn of the event loop later. With `this` as context the call is dropped if the sheet is
      // gone by then.
      QTimer::singleShot(0, this, [this, i] {
        _sliderMoved(i, m_sliders[i].slider->value());
        _save();
      });
    });
    row->addWidget(s.slider, 1);
    s.value = new AppText({}, {.role = AppType::label, .align = Qt::AlignRight | Qt::AlignVCenter, .wrap = false});
    s.value->setMinimumWidth(kValueWidth);
    row->addWidget(s.value);
    body->addLayout(row);
  }

  body->add(new AppText(BiText("Installed voices", "इंस्टॉल आवाज़ें"),
                        {.role = AppType::label, .color = AppColors::secondaryText}));
  m_voicesProgress = new CircularProgress(AppColors::color(AppColors::primary), 28, 3);
  m_voicesProgress->setObjectName(QStringLiteral("voicesProgress"));
  body->add(m_voicesProgress, 0, Qt::AlignHCenter);
  m_installNote = new Notice({.tone = NoticeTone::info, .name = QStringLiteral("voiceInstallNote")});
  m_installNote->setMessage(BiText(
      "Only the default system voice is installed. For more natural, human-like voices, install Windows "
      "\"Natural\" / Hindi voices from Settings → Time & Language → Speech.",
      "सिर्फ़ डिफ़ॉल्ट आवाज़ है। ज़्यादा प्राकृतिक (इंसान जैसी) आवाज़ के लिए Windows Settings → Time & Language → "
      "Speech में Hindi/Natural voices इंस्टॉल करें।"));
  body->add(m_installNote);
  m_voiceList = new QWidget;
  m_voiceList->setObjectName(QStringLiteral("voiceList"));
  auto* list = new QVBoxLayout(m_voiceList);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(AppSpace::xxs);
  body->add(m_voiceList);

  auto* save = new CommonPrimaryButton(BiText("Save Voice", "आवाज़ सेव करें"), [this] { saveAndClose(); },
                                       {.fullWidth = true, .icon = AppIcons::check});
  save->setObjectName(QStringLiteral("voiceSaveButton"));
  column()->addWidget(save);
}

// Sets m_voicesLoaded even when the list comes back empty; that is what ends the progress and lets
// the install note appear.
void VoicePickerState::_loadVoices() {
  m_voices = m_svc.systemVoices(m_engine);
  m_voicesLoaded = true;
  _refreshVoices();
}

// A failed save is reported but m_settings keeps the choice, so the sheet may show values that
// differ from the stored ones until a later save succeeds.
void VoicePickerState::_save() {
  try {
    m_svc.save(m_settings);
  } catch (const kit::StoreError& e) {
    AppSnackBar::show(this, ::tr("The voice could not be saved: ", "आवाज़ सेव नहीं हो सकी: ") + e.message());
  }
}

void VoicePickerState::_refresh() {
  m_warning->setVisible(m_settings.voiceName.has_value());
  const QList<VoiceStyle>& styles = TtsSettingsService::styles();
  for (qsizetype i = 0; i < styles.size(); ++i) {
    // Exact comparison of doubles suits this, since applyStyle() passes on the style's own
    // numbers. Moving speed or pitch away from them leaves the chip unselected; volume plays no
    // part.
    m_styleChips[i]->setSelected(m_settings.rate == styles[i].rate && m_settings.pitch == styles[i].pitch);
  }
  const double values[3] = {m_settings.volume, m_settings.rate, m_settings.pitch};
  for (int i = 0; i < 3; ++i) {
    SliderRow& s = m_sliders[i];
    // A slider being held is itself the source of the value and is left alone. The others are set
    // with their signals blocked, so no change is announced that the teacher did not make.
    if (!s.slider->isSliderDown()) {
      const QSignalBlocker quiet(s.slider);
      s.slider->setValue(sliderPosition(values[i], s.low, s.high));
    }
  }
  // Volume is shown as a whole percentage, so slider position 500 gives 0.1 + 0.9 * 0.5 = 0.55 and
  // reads "55%".
  m_sliders[0].value->setText(BiText(QString::number(kit::roundToInt(m_settings.volume * 100)) + QLatin1Char('%')));
  m_sliders[1].value->setText(BiText(kit::fixed(m_settings.rate, 2)));
  m_sliders[2].value->setText(BiText(kit::fixed(m_settings.pitch, 2)));
  for (QAbstractButton* row : m_voiceRows) {
    // The cast holds because _refreshVoices() puts nothing but VoiceRow objects into m_voiceRows.
    // An unset voiceName equals no string, so no row is marked then.
    static_cast<VoiceRow*>(row)->setMarked(m_settings.voiceName == row->property("voiceName").toString());
  }
}

// Shows one of three states: progress before the voices are loaded, the install note when none
// were found, or the rows.
void VoicePickerState::_refreshVoices() {
  m_voicesProgress->setVisible(!m_voicesLoaded);
  m_installNote->setVisible(m_voicesLoaded && m_voices.isEmpty());
  // Rows are deleted at once, so this must not be called from a row's own click handler. The list
  // is cleared directly afterwards because _refresh() walks it.
  qDeleteAll(m_voiceRows);
  m_voiceRows.clear();
  for (const TtsVoice& voice : m_voices) {
    auto* row = new VoiceRow(voice, m_voiceList);
    row->setProperty("voiceName", voice.name);
    connect(row, &QAbstractButton::clicked, this, [this, voice] { selectVoice(voice); });
    m_voiceList->layout()->addWidget(row);
    m_voiceRows << row;
  }
  m_voiceList->setVisible(!m_voiceRows.isEmpty());
  _refresh();
}

// Turns a position back into a setting: pitch at 500 gives 0.5 + 1.5 * 0.5 = 1.25. The product is
// already a double when it is divided, so no fraction is lost. Saving is left to the caller.
void VoicePickerState::_sliderMoved(int index, int position) {
  const SliderRow& s = m_sliders[index];
  const double value = s.low + (s.high - s.low) * position / kSliderSteps;
  if (index == 0) m_settings.volume = value;
  if (index == 1) m_settings.rate = value;
  if (index == 2) m_settings.pitch = value;
  _refresh();
}

// Changes speed and pitch, and the voice too if one of the loaded voices fits the style. Before
// loading has finished m_voices is empty, so there is none to choose from. Volume is not part of a
// style.
void VoicePickerState::applyStyle(const VoiceStyle& style) {
  const std::optional<TtsVoice> voice = m_svc.voiceForStyle(style, m_voices);
  TtsSettings::Changes changes{.rate = style.rate, .pitch = style.pitch};
  if (voice) {
    changes.voiceName = voice->name;
    changes.voiceLocale = voice->locale;
  }
  m_settings = m_settings.copyWith(changes);
  // Has to come before playTest(), which speaks with the stored values and not with m_settings.
  _save();
  _refresh();
  playTest();
}

void VoicePickerState::selectVoice(const TtsVoice& voice) {
  m_settings = m_settings.copyWith({.voiceName = voice.name, .voiceLocale = voice.locale});
  _save();
  _refresh();
  playTest();
}

void VoicePickerState::reset() {
  try {
    m_svc.resetToDefaultVoice();
  } catch (const kit::StoreError& e) {
    AppSnackBar::show(this, ::tr("The voice could not be reset: ", "आवाज़ रीसेट नहीं हो सकी: ") + e.message());
  }
  // Read back from the store instead of being cleared here, so after a failed reset the sheet
  // shows what is really stored.
  m_settings = m_svc.load();
  _refresh();
  playTest();
}

void VoicePickerState::playTest() {
  if (!m_engine) return;
  // Cuts off a sentence still being spoken, so that quick taps let the latest choice be heard.
  m_engine->stop();
  // The saved values, with the saved voice's language (or Hindi): every choice was saved before.
  m_svc.apply(m_engine);
  // The callback captures nothing of the sheet, so it may arrive after the sheet is gone. An empty
  // `error` means there is nothing to report.
  m_engine->speak(testSentence(), [](std::optional<QString> error) {
    if (error) SoundDeviceNotice::report(SoundDeviceNotice::Kind::output, *error);
  });
}

// Closes even if the save failed; _save() has already asked for the message by then.
void VoicePickerState::saveAndClose() {
  _save();
  dismiss();
}

QString VoicePickerState::volumeText() const {
  return m_sliders[0].value->text();
}

QString VoicePickerState::speedText() const {
  return m_sliders[1].value->text();
}

QString VoicePickerState::pitchText() const {
  return m_sliders[2].value->text();
}

// Asks about visibility relative to the panel, so the answer does not depend on the sheet being on
// screen.
bool VoicePickerState::showsWarning() const {
  return m_warning->isVisibleTo(panel());
}

bool VoicePickerState::showsInstallNote() const {
  return m_installNote->isVisibleTo(panel());
}

// The sheet is built on the whole window, not on `context`, which may be a small widget within it.
VoicePickerState* showVoicePicker(QWidget* context, kit::ProviderContainer& ref) {
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* sheet = new VoicePickerState(ref, window);
  sheet->open();
  return sheet;
}

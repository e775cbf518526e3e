/*
 * Builds a settings sheet that covers its whole window, with a panel at the bottom holding a
 * volume slider and a row of quality chips. A slider move or a chip click first updates the
 * sheet's own copy, then the display through _refresh, and last calls the player's callback. One
 * event filter serves two sources: the window, whose resizes lead to _fit, and the chips, whose
 * mouse releases lead to chooseQuality. showPlayerSettings creates the sheet, raises it and gives
 * it the focus; closing hides it and schedules its deletion.
 */
#include "features/online_class/presentation/player_settings_sheet.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/plain_surface.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/wheel_guard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

const QList<PlayerSettingsSheet::Choice>& PlayerSettingsSheet::qualityChoices() {
  // The label is what a chip shows; the code is what is stored, compared and passed to the
  // callback.
  static const QList<Choice> choices{{QStringLiteral("Auto"), QStringLiteral("default")},
                                     {QStringLiteral("1080p"), QStringLiteral("hd1080")},
                                     {QStringLiteral("720p"), QStringLiteral("hd720")},
                                     {QStringLiteral("480p"), QStringLiteral("large")},
                                     {QStringLiteral("360p"), QStringLiteral("medium")}};
  return choices;
}

// The volume is clamped to 0..100 (130 becomes 100), but the quality is taken as given: a code
// outside qualityChoices leaves every chip neutral until one is chosen.
PlayerSettingsSheet::PlayerSettingsSheet(std::function<void(const QString&)> onQuality,
                                         std::function<void(int)> onVolume, QString quality, int volume,
                                         QWidget* window)
    : QWidget(window),
      m_onQuality(std::move(onQuality)),
      m_onVolume(std::move(onVolume)),
      m_quality(std::move(quality)),
      m_volume(std::clamp(volume, 0, 100)) {
  setObjectName(QStringLiteral("playerSettingsSheet"));
  // Lets the sheet hold the keyboard focus, which keyPressEvent needs to see Escape.
  setFocusPolicy(Qt::StrongFocus);
  m_panel = new PlainSurface({.radius = 20, .corners = SurfaceCorners::top, .swallowsPresses = true}, this);
  auto* column = new QVBoxLayout(m_panel);
  column->setContentsMargins(AppSpace::xxl, AppSpace::xl, AppSpace::xxl, AppSpace::xxl);
  column->setSpacing(AppSpace::m);

  column->addWidget(new AppText(BiText("Volume", "आवाज़ / Volume"), {.role = AppType::title}, m_panel));
  auto* volumeRow = new QHBoxLayout;
  m_speaker = new AppIconView(AppIcons::volumeUp, {.size = 26, .color = AppColors::secondaryText}, m_panel);
  m_slider = new QSlider(Qt::Horizontal, m_panel);
  m_slider->setObjectName(QStringLiteral("playerSettingsVolume"));
  guardWheel(m_slider);
  m_slider->setRange(0, 100);
  // Set before the signal is connected, so the starting value is not reported to the player as a
  // change.
  m_slider->setValue(m_volume);
  m_volumeNumber = new AppText({}, {.role = AppType::label, .wrap = false}, m_panel);
  m_volumeNumber->setMinimumWidth(36);
  connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
    m_volume = std::clamp(value, 0, 100);
    _refresh();
    if (m_onVolume) m_onVolume(m_volume);
  });
  volumeRow->addWidget(m_speaker);
  volumeRow->addWidget(m_slider, 1);
  volumeRow->addWidget(m_volumeNumber);
  column->addLayout(volumeRow);

  column->addWidget(new AppText(BiText("Quality", "क्वालिटी / Quality"), {.role = AppType::title}, m_panel));
  auto* chips = new QHBoxLayout;
  chips->setSpacing(AppSpace::s);
  for (const Choice& choice : qualityChoices()) {
    auto* chip = new AppChip(BiText(choice.label), {.name = QStringLiteral("quality_") + choice.code}, m_panel);
    chip->setCursor(Qt::PointingHandCursor);
    // eventFilter, _refresh and highlightedQuality know a chip's quality by this property, not by
    // its position.
    chip->setProperty("qualityCode", choice.code);
    chip->installEventFilter(this);
    chips->addWidget(chip);
    m_chips << chip;
  }
  chips->addStretch(1);
  column->addLayout(chips);
  column->addWidget(new AppText(BiText("Quality can also change on its own with net speed.",
                                       "क्वालिटी नेट स्पीड के अनुसार अपने-आप भी बदल सकती है।"),
                                {.role = AppType::caption, .color = AppColors::secondaryText}, m_panel));

  // A child widget does not follow its parent's size by itself, so the window's resizes are
  // watched.
  window->installEventFilter(this);
  // Touches the speaker, the number and the chips, so it must come after all of them are built.
  _refresh();
  _fit();
}

bool PlayerSettingsSheet::chooseQuality(const QString& code) {
  const auto offered = std::find_if(qualityChoices().begin(), qualityChoices().end(),
                                    [&](const Choice& c) { return c.code == code; });
  // An unknown code stops here, with the state and the player untouched. Choosing the current
  // quality again still calls the callback.
  if (offered == qualityChoices().end()) return false;
  m_quality = code;
  _refresh();
  if (m_onQuality) m_onQuality(code);
  return true;
}

QString PlayerSettingsSheet::highlightedQuality() const {
  for (AppChip* chip : m_chips)
    if (chip->tone() == ChipTone::brand) return chip->property("qualityCode").toString();
  return {};
}

void PlayerSettingsSheet::_refresh() {
  m_speaker->setIcon(m_volume == 0 ? AppIcons::volumeOff : AppIcons::volumeUp);
  m_volumeNumber->setText(BiText(QString::number(m_volume)));
  for (AppChip* chip : m_chips)
    chip->setTone(chip->property("qualityCode").toString() == m_quality ? ChipTone::brand : ChipTone::neutral);
}

void PlayerSettingsSheet::_fit() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  // The panel is at most 720 wide and centred: in a 1000 wide window it sits at x 140, and a 600
  // wide window is filled from edge to edge.
  const int width = std::min(720, rect().width());
  const int height = m_panel->sizeHint().height();
  m_panel->setGeometry((rect().width() - width) / 2, rect().height() - height, width, height);
}

bool PlayerSettingsSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    _fit();
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const QString code = watched->property("qualityCode").toString();
    // An object without the property gives an empty text, so its release goes on as usual.
    if (!code.isEmpty()) {
      chooseQuality(code);
      // Ends the release here, so the chip itself does not receive it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PlayerSettingsSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::scrim));
}

void PlayerSettingsSheet::mousePressEvent(QMouseEvent* event) {
  event->accept();
  hide();
  // Deletion waits for the event loop, because the sheet is still running its own handler; hide
  // has already taken it off the screen.
  deleteLater();
}

void PlayerSettingsSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    deleteLater();
    return;
  }
  QWidget::keyPressEvent(event);
}

PlayerSettingsSheet* showPlayerSettings(QWidget* context, std::function<void(const QString&)> onQuality,
                                        std::function<void(int)> onVolume, const QString& quality, int volume) {
  // The sheet becomes a child of the top-level window, so it covers the whole page and not just
  // the context widget.
  QWidget* window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  auto* sheet = new PlayerSettingsSheet(std::move(onQuality), std::move(onVolume), quality, volume, window);
  sheet->raise();
  sheet->show();
  sheet->setFocus();
  return sheet;
}

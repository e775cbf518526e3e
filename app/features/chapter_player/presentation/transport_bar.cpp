/*
 * Sends button presses to the runtime controller and shows the playback and timeline handed to it.
 * Presses go out through the controller's start methods, which return without a result; the
 * outcome comes back when the owner calls refresh(). The bar does not subscribe to the state
 * itself. The constructor sets no tips, progress or speed text and hides neither play nor pause,
 * so refresh() has to run once before the row is complete.
 */
#include "features/chapter_player/presentation/transport_bar.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_fonts.h"
#include "features/chapter_player/presentation/chapter_player_look.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "features/chapter_player/runtime/voice/sentence_voice_player.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/icon_button.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

TransportBar::TransportBar(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("chapterTransportBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppSpace::m, AppSpace::xs, AppSpace::m, AppSpace::xs);
  row->setSpacing(AppSpace::xs);
  SmartBoardRuntimeController* runtime = &container.read(smartBoardRuntimeProvider);
  // Wraps a controller method in a callable for a button. The closures keep the raw controller
  // pointer, so the controller must outlive the bar's use of it.
  const auto command = [runtime](void (SmartBoardRuntimeController::*start)()) {
    return [runtime, start] { (runtime->*start)(); };
  };
  const IconButton::Options plain{.color = AppColors::onSurface, .iconSize = 26, .boxSize = 44};
  const IconButton::Options filled{.selectedColor = AppColors::onDark,
                                       .selectedWash = AppColors::primary,
                                       .iconSize = 28,
                                       .boxSize = 48};
  const auto add = [&](AppIcon icon, std::function<void()> action, const IconButton::Options& style,
                       const QString& name) {
    auto* button = new IconButton(icon, QString(), std::move(action), style, this);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
  };
  m_restart = add(AppIcons::replay, command(&SmartBoardRuntimeController::startRestart), plain,
                  QStringLiteral("chapterRestart"));
  m_previous = add(AppIcons::skipPrevious, command(&SmartBoardRuntimeController::startPrevious), plain,
                   QStringLiteral("chapterPrevious"));
  m_play = add(AppIcons::playArrow, command(&SmartBoardRuntimeController::startPlay), filled, QStringLiteral("chapterPlay"));
  m_pause = add(AppIcons::pause, command(&SmartBoardRuntimeController::startPause), filled, QStringLiteral("chapterPause"));
  // The filled style sets its colours for the selected state, so play and pause stay selected for
  // good; this does not reflect whether anything is playing.
  m_play->setSelected(true);
  m_pause->setSelected(true);
  m_next = add(AppIcons::skipNext, command(&SmartBoardRuntimeController::startNext), plain, QStringLiteral("chapterNext"));
  m_stop = add(AppIcons::stop, command(&SmartBoardRuntimeController::startStop), plain, QStringLiteral("chapterStop"));

  m_progress = new BrandText(QString(), AppType::caption, AppColors::color(AppColors::secondaryText), 1, 0, this);
  m_progress->setObjectName(QStringLiteral("chapterProgress"));
  // The text's own width is ignored and the label takes what the stretch of 1 leaves over, so a
  // long progress text does not widen the bar.
  m_progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addSpacing(AppSpace::s);
  row->addWidget(m_progress, 1);

  m_speed = new QToolButton(this);
  m_speed->setObjectName(QStringLiteral("chapterSpeed"));
  m_speed->setAutoRaise(true);
  m_speed->setPopupMode(QToolButton::InstantPopup);
  m_speed->setCursor(Qt::PointingHandCursor);
  QPalette pal = m_speed->palette();
  pal.setColor(QPalette::ButtonText, QColor::fromRgba(AppColors::primary));
  m_speed->setPalette(pal);
  m_speed->setFont(AppFonts::font(m_speed, AppType::label.weighted(600)));
  auto* menu = new QMenu(m_speed);
  // The entries are made anew at each opening, so the check mark follows the speed of the last
  // refresh().
  connect(menu, &QMenu::aboutToShow, this, [this, menu, runtime] {
    menu->clear();
    auto* group = new QActionGroup(menu);
    for (double rate : SentenceVoicePlayer::kRates) {
      QAction* item = menu->addAction(speedText(rate));
      item->setCheckable(true);
      // An exact comparison of doubles: an entry is checked when the state carries the very value
      // listed in kRates, and a speed outside the list leaves all of them unchecked.
      item->setChecked(rate == m_currentSpeed);
      group->addAction(item);
      connect(item, &QAction::triggered, this,
              [runtime, rate] { runtime->startSetSpeed(rate); });
    }
  });
  m_speed->setMenu(menu);
  row->addWidget(m_speed);
}

// Used for the button and for the menu entries, so both write a speed the same way.
QString TransportBar::speedText(double speed) {
  return kit::shortestDouble(speed) + QLatin1Char('x');
}

QString TransportBar::progressText(const TimelineState& timeline) {
  const int count = timeline.sentenceCount;
  // With 12 sentences, index 2 gives 3 and index 12 is held at 12. The lower bound is applied
  // last, so a count of 0 gives 1; std::clamp would not allow an upper bound below the lower one.
  const int n = std::max(1, std::min(timeline.sentenceIndex + 1, count));
  return ::tr("Sentence", "वाक्य") + QStringLiteral(" %1/%2  •  ").arg(n).arg(count) + ::tr("Page", "पृष्ठ") +
         QStringLiteral(" %1").arg(timeline.page);
}

void TransportBar::refresh(const PlaybackState& playback, const TimelineState& timeline) {
  const bool playing = playback.status == RuntimePlayback::playing;
  // Paused, stopped and error all show play; pause appears while the status is playing.
  m_play->setVisible(!playing);
  m_pause->setVisible(playing);
  // The tips are chosen again at each refresh instead of once in the constructor, so they do not
  // stay in the language the bar was built in.
  m_restart->setToolTip(::tr("Restart", "फिर से शुरू"));
  m_previous->setToolTip(::tr("Previous", "पिछला"));
  m_play->setToolTip(::tr("Play", "चलाएं"));
  m_pause->setToolTip(::tr("Pause", "रोकें"));
  m_next->setToolTip(::tr("Next", "अगला"));
  m_stop->setToolTip(::tr("Stop", "बंद करें"));
  m_speed->setToolTip(::tr("Speed", "गति"));
  m_currentSpeed = playback.speed;
  m_speed->setText(speedText(playback.speed));
  const QString progress = progressText(timeline);
  // A move to another word on the same page leaves this text as it was, and the label is then not
  // touched.
  if (m_progress->text() != progress) m_progress->setText(progress);
}

QString TransportBar::shownProgress() const {
  return m_progress->text();
}

bool TransportBar::showsPause() const {
  // Relative to the bar, so it answers correctly before the bar itself is on screen.
  return m_pause->isVisibleTo(this);
}

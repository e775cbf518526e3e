/*
 * Supplies the painted layers and small controls that the online players stack over a video. The
 * stage and the surfaces only fill themselves with black or a picture, and the stage passes each
 * resize to a callback. The big play button carries its own fade object as a child, which
 * BigPlayFade::of finds again by object name. The part picker translates between 0-based indexes
 * and the text values of a select box.
 */
#include "features/online_class/presentation/player_layers.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

PlayerStage::PlayerStage(std::function<void()> onResize, QWidget* parent)
    : QWidget(parent), m_onResize(std::move(onResize)) {
  setObjectName(QStringLiteral("onlinePlayerStage"));
}

void PlayerStage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 14, 14);
  p.fillPath(path, AppColors::color(AppColors::videoBlack));
}

void PlayerStage::resizeEvent(QResizeEvent* event) {
  // The base class goes first; the callback then runs with the new size already in effect, so
  // layers can be placed from it.
  QWidget::resizeEvent(event);
  if (m_onResize) m_onResize();
}

IconButton* bigPlayButton(int iconSize, BiText tooltip, std::function<void()> action, QWidget* parent) {
  auto* button = new IconButton(AppIcons::playArrow, std::move(tooltip), std::move(action),
                                {.color = AppColors::onDark,
                                 .fill = AppColors::scrim,
                                 .hover = IconButtonHover::none,
                                 .iconSize = static_cast<qreal>(iconSize),
                                 .boxSize = 2.0 * iconSize,
                                 .inset = 2,
                                 .fixedSize = true,
                                 .focus = Qt::NoFocus,
                                 .name = QStringLiteral("playerBigPlay")},
                                parent);
  // The button is the fade's parent, so it deletes the fade, and BigPlayFade::of can find it among
  // the direct children.
  new BigPlayFade(button);
  return button;
}

BigPlayFade::BigPlayFade(QWidget* button) : QObject(button), m_button(button) {
  setObjectName(QStringLiteral("bigPlayFade"));
  m_effect = new QGraphicsOpacityEffect(button);
  m_effect->setOpacity(1);
  button->setGraphicsEffect(m_effect);
  m_fade = new QPropertyAnimation(m_effect, "opacity", this);
  m_fade->setDuration(150);
}

BigPlayFade* BigPlayFade::of(QWidget* button) {
  // Null when the button has no direct child of that name and type.
  return button->findChild<BigPlayFade*>(QStringLiteral("bigPlayFade"), Qt::FindDirectChildrenOnly);
}

void BigPlayFade::setPlaying(bool playing) {
  // Skips a call that would change nothing: same state, no fade running and the opacity already at
  // its end value. A first setPlaying(false) ends here, since the fade begins as not playing with
  // opacity 1.
  if (playing == m_playing && m_fade->state() != QAbstractAnimation::Running && m_effect->opacity() == (playing ? 0 : 1))
    return;
  m_playing = playing;
  // Takes effect at once, not at the end of the fade, so a button still fading out no longer
  // catches clicks.
  m_button->setAttribute(Qt::WA_TransparentForMouseEvents, playing);
  m_fade->stop();
  // Starting from the present opacity avoids a jump when the state flips mid-fade: at 0.4 it goes
  // back from 0.4 to 1.
  m_fade->setStartValue(m_effect->opacity());
  m_fade->setEndValue(playing ? 0.0 : 1.0);
  m_fade->start();
}

qreal BigPlayFade::opacity() const {
  return m_effect->opacity();
}

FrozenFrame::FrozenFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("playerFrozenFrame"));
}

void FrozenFrame::setImage(QImage image) {
  m_image = std::move(image);
  update();
}

void FrozenFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::videoBlack));
  if (!m_image.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), m_image);
  }
}

void VideoSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::videoBlack));
}

PartPicker::PartPicker(std::function<void(int)> onPick, QWidget* parent)
    : QWidget(parent), m_onPick(std::move(onPick)) {
  setObjectName(QStringLiteral("playerPartPicker"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_box = new SelectBox({.surface = FieldSurface::dark,
                         .name = QStringLiteral("playerPart"),
                         .onChanged =
                             [this](const QString& value) {
                               if (m_onPick) m_onPick(value.toInt());
                             }},
                        this);
  layout->addWidget(m_box);
  setFixedWidth(150);
}

void PartPicker::setParts(int count, int current) {
  QList<SelectOption> choices;
  // The value is the 0-based index and the label counts from 1: setParts(3, 1) offers "0", "1" and
  // "2", with "Part 2" as the current one.
  for (int i = 0; i < count; ++i) choices << SelectOption{QString::number(i), BiText(QStringLiteral("Part %1").arg(i + 1))};
  m_box->setChoices(choices, QString::number(current));
}

int PartPicker::current() const {
  // A box without a value gives -1, which is no part's index.
  return m_box->value().value_or(QStringLiteral("-1")).toInt();
}

bool PartPicker::pick(int index) {
  return m_box->choose(QString::number(index));
}

IconButtonOptions playerButtonOptions(PlayerButtonLook look) {
  return {.color = AppColors::onDark,
          .fill = look.fill,
          .hover = IconButtonHover::onDark,
          .iconSize = look.iconSize,
          .boxSize = look.boxSize,
          .inset = 1,
          .fixedSize = true,
          .focus = Qt::NoFocus};
}

QWidget* playerRoundButton(AppIcon icon, const QString& tooltip, std::function<void()> action, bool danger,
                           QWidget* parent) {
  return new IconButton(icon, tooltip, std::move(action),
                        playerButtonOptions({.fill = danger ? AppColors::danger : AppColors::scrim, .boxSize = 50}),
                        parent);
}

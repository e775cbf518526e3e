/*
 * Shows one slot as a clickable row that paints its own background. The constructor fills in all
 * texts from the draft and its period and hands the actions to the click signal and the two
 * buttons; the shown code never updates them afterwards, so a changed slot needs a new tile.
 * Dragging is not handled here: the handle is only exposed for the list to watch.
 */
#include "features/timetable/presentation/pages/timetable_builder/slot_tile.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal kEdgeWidth = 5;
constexpr qreal kTintShare = 0.08;

// Both languages share the times and the number and differ in the unit and the fallback teacher. A
// normal slot from "09:00" to "09:45" with a blank teacher gives "09:00 – 09:45  ·  45 min  ·  AI
// Teacher"; other slot types end after the minutes. Trimming only decides whether a name is there:
// the name itself is shown as typed.
BiText slotSubtitle(const SlotDraft& slot, const Period& period) {
  const QString d = QString::number(slot.durationMinutes);
  const QString times =
      period.startTime() + QStringLiteral(" – ") + period.endTime() + QStringLiteral("  ·  ");
  QString english = times + d + QStringLiteral(" min");
  QString hindi = times + d + QStringLiteral(" मिनट");
  if (slot.type == SlotType::normal) {
    const QString teacher = slot.teacher.trimmed();
    english += QStringLiteral("  ·  ") + (teacher.isEmpty() ? QStringLiteral("AI Teacher") : slot.teacher);
    hindi += QStringLiteral("  ·  ") + (teacher.isEmpty() ? QStringLiteral("AI शिक्षक") : slot.teacher);
  }
  return BiText(english, hindi);
}

}  // namespace

SlotTile::SlotTile(const SlotDraft& slot, const Period& period, SlotTileActions actions, QWidget* parent)
    : QAbstractButton(parent), m_accent(slotColor(slot)) {
  setObjectName(QStringLiteral("slotTile"));
  // An empty `edit` stands for a read-only tile: it leaves the click unconnected, the cursors
  // plain and the handle disabled.
  setCursor(actions.edit ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setEnabled(true);
  // Children of a button draw in the button text colour: the tile is a plain surface for them.
  setBackgroundRole(QPalette::Window);
  if (actions.edit) connect(this, &QAbstractButton::clicked, this, actions.edit);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(AppSpace::m, AppSpace::s, AppSpace::s, AppSpace::s);
  row->setSpacing(AppSpace::s);
  m_handle = new AppIconView(AppIcons::dragHandle, {.size = 24, .color = AppColors::secondaryText});
  m_handle->setObjectName(QStringLiteral("slotDragHandle"));
  m_handle->setCursor(actions.edit ? Qt::SizeVerCursor : Qt::ArrowCursor);
  m_handle->setEnabled(static_cast<bool>(actions.edit));
  row->addWidget(m_handle, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  // Labels, subjects and teachers are typed by users: plain text only (AppText never reads markup).
  m_title = new AppText(BiText(slot.label),
                        {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("slotTitle")});
  m_subtitle = new AppText(slotSubtitle(slot, period),
                           {.role = AppType::caption, .name = QStringLiteral("slotSubtitle")});
  m_subtitle->setColor(m_accent.rgba());
  texts->addWidget(m_title);
  texts->addWidget(m_subtitle);
  row->addLayout(texts, 1);

  // Each button depends on its own action, not on `edit`: an empty function disables just that
  // button.
  m_duration =
      new IconButton(AppIcons::timer, BiText("Quick duration change", "सिर्फ़ अवधि बदलें"), actions.editDuration,
                     {.color = AppColors::secondaryText,
                      .disableWithoutAction = true,
                      .name = QStringLiteral("slotDuration")});
  m_remove = new IconButton(
      AppIcons::deleteIcon, BiText("Delete", "हटाएँ"), actions.remove,
      {.color = AppColors::danger, .disableWithoutAction = true, .name = QStringLiteral("slotRemove")});
  row->addWidget(m_duration, 0, Qt::AlignVCenter);
  row->addWidget(m_remove, 0, Qt::AlignVCenter);
}

QString SlotTile::titleText() const {
  return m_title->text();
}

QString SlotTile::subtitleText() const {
  return m_subtitle->text();
}

QSize SlotTile::sizeHint() const {
  return layout()->sizeHint();
}

void SlotTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the antialiased outline inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor tint = m_accent;
  // Under the mouse the tint rises from 0.08 to 0.08 × 1.8 = 0.144, still faint enough for the
  // text on top.
  tint.setAlphaF(underMouse() && isEnabled() ? kTintShare * 1.8 : kTintShare);
  p.setPen(Qt::NoPen);
  // The opaque surface goes down first, so the faint tint mixes with it and not with whatever lies
  // behind the tile.
  p.setBrush(AppColors::color(AppColors::surface));
  p.drawRoundedRect(box, AppRadius::s, AppRadius::s);
  p.setBrush(tint);
  p.drawRoundedRect(box, AppRadius::s, AppRadius::s);
  p.save();
  // Drawing the whole rounded box again, clipped to its left 5 pixels, gives a stripe that follows
  // the rounded corners. The restore lifts the clip.
  p.setClipRect(QRectF(box.left(), box.top(), kEdgeWidth, box.height()));
  p.setBrush(m_accent);
  p.drawRoundedRect(box, AppRadius::s, AppRadius::s);
  p.restore();
}

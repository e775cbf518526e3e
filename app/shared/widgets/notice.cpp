/*
 * Paints a rounded, tinted box and lets AppText draw the message over it. The tone and the filled
 * flag in m_options decide both colours: setTone picks the text colour, _fill the box colour at
 * paint time. Visibility follows setMessage, so a new notice stays hidden until it is given a
 * message.
 */
#include "shared/widgets/notice.h"

#include <QPainter>

namespace {
QRgb toneColor(NoticeTone tone) {
  switch (tone) {
    case NoticeTone::success: return AppColors::success;
    case NoticeTone::warning: return AppColors::warning;
    case NoticeTone::error: return AppColors::danger;
    case NoticeTone::info: break;
  }
  return AppColors::info;
}

QRgb tintOf(NoticeTone tone) {
  switch (tone) {
    case NoticeTone::success: return AppColors::successFill;
    case NoticeTone::warning: return AppColors::warningFill;
    case NoticeTone::error: return AppColors::dangerFill;
    case NoticeTone::info: break;
  }
  return AppColors::infoFill;
}
}  // namespace

// The base is built before m_options, so options.name is copied before options is moved from.
Notice::Notice(NoticeOptions options, QWidget* parent)
    : AppText({}, {.role = AppType::body.weighted(600).textScaleOnly(), .name = options.name}, parent),
      m_options(std::move(options)) {
  setContentsMargins(14, AppSpace::m, 14, AppSpace::m);
  setTone(m_options.tone);
  hide();
}

void Notice::setMessage(std::optional<BiText> message) {
  m_hasMessage = message.has_value();
  setText(message.value_or(BiText()));
  setVisible(m_hasMessage);
}

void Notice::setTone(NoticeTone tone) {
  m_options.tone = tone;
  setColor(m_options.filled ? AppColors::onDark : toneColor(tone));
  update();
}

QColor Notice::_fill() const {
  return AppColors::color(m_options.filled ? toneColor(m_options.tone) : tintOf(m_options.tone));
}

void Notice::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before AppText paints, as a widget takes one active
    // painter at a time.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_fill());
    p.drawRoundedRect(QRectF(rect()), 10, 10);
  }
  AppText::paintEvent(event);
}

/*
 * Draws the round photo by hand in paintEvent and keeps a real button on top of it as a child
 * widget. setPhoto stores the image and schedules a repaint; paintEvent then chooses between the
 * photo and the person icon.
 */
#include "features/profile/presentation/profile_avatar.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/brand_paint.h"
#include "shared/widgets/icon_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCamera = 36;
constexpr int kRing = 4;

}  // namespace

ProfileAvatar::ProfileAvatar(std::function<void()> onCamera, QWidget* parent)
    : QWidget(parent),
      m_camera(new IconButton(AppIcons::photoCamera, BiText("Camera", "कैमरा"),
                              [onCamera = std::move(onCamera)] {
                                // An empty std::function would throw when called, so a missing
                                // handler makes the press do nothing.
                                if (onCamera) onCamera();
                              },
                              {.color = AppColors::onDark,
                               .fill = AppColors::brandAccent,
                               .outline = AppColors::onDark,
                               .outlineWidth = 2.5,
                               .focusRing = AppColors::primary,
                               .hover = IconButtonHover::lighten,
                               .iconSize = 18,
                               .boxSize = kCamera,
                               .inset = 1,
                               .fixedSize = true,
                               .focus = Qt::StrongFocus,
                               .name = QStringLiteral("cameraButton")},
                              this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const int side = 2 * kRadius + 2 * kRing;
  // The side is 2 * 52 + 2 * 4 = 112, so the 36-pixel button sits at (76, 76), flush with the
  // lower right corner. sizeHint must give the same side or the button is cut off.
  m_camera->move(side - kCamera, side - kCamera);
}

void ProfileAvatar::setPhoto(QImage photo) {
  m_photo = std::move(photo);
  update();
}

QSize ProfileAvatar::sizeHint() const {
  const int side = 2 * kRadius + 2 * kRing;
  return {side, side};
}

void ProfileAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The ring fills the 112-pixel square; taking 4 pixels off each edge leaves the 104-pixel circle
  // of the picture.
  const QRectF ring(0, 0, 2 * (kRadius + kRing), 2 * (kRadius + kRing));
  p.setPen(Qt::NoPen);
  p.setBrush(AppColors::color(AppColors::surface));
  p.drawEllipse(ring);
  const QRectF circle = ring.adjusted(kRing, kRing, -kRing, -kRing);
  if (m_photo.isNull()) {
    p.setBrush(AppColors::color(AppColors::chipFill));
    p.drawEllipse(circle);
    AppIcons::person.paint(p, circle, kRadius * 1.1, AppColors::color(AppColors::primary));
    return;
  }
  // The photo fills the circle, cut to a centred square.
  const int side = qMin(m_photo.width(), m_photo.height());
  // A 400 by 300 photo gives side 300 and a source starting at (50, 0), so 50 columns are dropped
  // left and right and nothing is stretched.
  const QRect source((m_photo.width() - side) / 2, (m_photo.height() - side) / 2, side, side);
  QPainterPath clip;
  clip.addEllipse(circle);
  p.setClipPath(clip);
  p.drawImage(circle, m_photo, source);
}

#include "features/profile/presentation/profile_avatar.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCamera = 36;
constexpr int kRing = 4;

class CameraButton : public QAbstractButton {
 public:
  explicit CameraButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kCamera, kCamera);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor orange = AppColors::color(AppColors::saffron);
    p.setPen(QPen(AppColors::color(AppColors::onDark), 2.5));
    p.setBrush(isEnabled() ? (underMouse() ? orange.lighter(110) : orange)
                           : BrandPaint::withOpacity(orange, 0.45));
    p.drawEllipse(box);
    if (hasFocus()) {
      p.setPen(QPen(AppColors::color(AppColors::primary), 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(box.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    AppIcons::photoCamera.paint(p, box, 18, AppColors::color(AppColors::onDark));
  }
};

}  // namespace

ProfileAvatar::ProfileAvatar(std::function<void()> onCamera, QWidget* parent)
    : QWidget(parent), m_camera(new CameraButton(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_camera->setObjectName(QStringLiteral("cameraButton"));
  m_camera->setAccessibleName(QStringLiteral("camera"));
  connect(m_camera, &QAbstractButton::clicked, this, [onCamera = std::move(onCamera)] {
    if (onCamera) onCamera();
  });
  const int side = 2 * kRadius + 2 * kRing;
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
  const QRect source((m_photo.width() - side) / 2, (m_photo.height() - side) / 2, side, side);
  QPainterPath clip;
  clip.addEllipse(circle);
  p.setClipPath(clip);
  p.drawImage(circle, m_photo, source);
}

/*
 * Shows a student as a round picture that starts as a letter and turns into a photo if one
 * arrives. The constructor fixes the size and the letter, then starts a detached fetch that ends
 * in setPhoto. The setters only store their value and request a repaint, and paintEvent decides
 * what shows: photo first, then icon, then letter.
 */
#include "features/student_management/presentation/widgets/student_avatar.h"

#include "core/school_context/data/school_logo_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "core/school_context/data/record_images.h"
#include "kit/async.h"
#include "kit/provider.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QCoro::Task<> loadAvatarPhoto(QPointer<StudentAvatar> avatar, const SchoolLogoService& fetcher,
                              ImageFetchOptions options, QString url) {
  // The widget can be destroyed while the fetch is suspended, so the guarded pointer is tested
  // after the wait. The fetcher is held by reference and has to outlive it.
  std::optional<QImage> photo = co_await fetchRecordImage(fetcher, std::move(options), std::move(url));
  if (avatar && photo) avatar->setPhoto(std::move(*photo));
}

}  // namespace

StudentAvatar::StudentAvatar(kit::ProviderContainer& container, const QString& name,
                             const std::optional<QString>& photoUrl, int size, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(size, size);
  const QString trimmed = name.trimmed();
  m_initial = trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
  const QString url = photoUrl.value_or(QString()).trimmed();
  if (url.isEmpty()) return;
  kit::detached(loadAvatarPhoto(QPointer<StudentAvatar>(this), container.read(schoolLogoServiceProvider),
                                container.read(recordImageFetchOptionsProvider), url),
                QStringLiteral("StudentAvatar"));
}

void StudentAvatar::setPersonIcon(bool shown) {
  m_personIcon = shown;
  update();
}

void StudentAvatar::setPhoto(QImage photo) {
  m_photo = std::move(photo);
  update();
}

void StudentAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Half a pixel of inset keeps the smoothed rim inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath circle;
  circle.addEllipse(box);
  if (!m_photo.isNull()) {
    p.setClipPath(circle);
    // The photo covers the circle without distortion and the overhang is clipped: at size 40 the
    // box is 39 wide, so a 200x100 photo becomes 78x39 and loses 19.5 on each side.
    const QSizeF scaled = QSizeF(m_photo.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    p.drawImage(target, m_photo);
    return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(AppColors::color(AppColors::chipFill));
  p.drawEllipse(box);
  if (m_personIcon) {
    AppIcons::person.paint(p, box, height() / 2.0, AppColors::color(AppColors::primary));
    return;
  }
  // Two fifths of the height, but at least 10: size 40 gives 16, size 20 would give 8 and is
  // raised to 10.
  p.setFont(AppFonts::font(qMax(10, height() * 2 / 5), 700));
  p.setPen(AppColors::color(AppColors::primary));
  p.drawText(box, Qt::AlignCenter, m_initial);
}

/*
 * Shows a school's logo in a fixed square, with a school icon as long as there is no picture. A
 * data URL is decoded at once in the constructor, while an http or https address is fetched by a
 * detached coroutine; both end in _setImage(), which stores the picture and asks for a repaint.
 */
#include "features/school_selection/presentation/widgets/school_logo.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "core/school_context/data/school_logo_service.h"
#include "kit/async.h"
#include "kit/provider.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

struct SchoolLogoLoader {
  static QCoro::Task<> fetch(QPointer<SchoolLogo> logo, const SchoolLogoService& service, QUrl url) {
    const std::optional<QByteArray> bytes = co_await service.fetch(std::move(url));
    // The widget may be gone after the wait, and a fetch without bytes leaves the icon in place.
    if (!logo || !bytes) co_return;
    logo->_setImage(*bytes);
  }
};

SchoolLogo::SchoolLogo(kit::ProviderContainer& container, std::optional<QString> logoUrl, int size, qreal cornerRadius,
                       QWidget* parent)
    : QWidget(parent), m_size(size), m_radius(cornerRadius) {
  setFixedSize(size, size);
  const QString url = logoUrl.value_or(QString()).trimmed();
  if (url.isEmpty()) return;
  if (url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
    _setImage(dataUrlBytes(url));
    return;
  }
  // QUrl returns the scheme in lower case, so "HTTPS" matches too. Other schemes keep the icon.
  const QUrl parsed(url);
  if (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")) {
    kit::detached(SchoolLogoLoader::fetch(QPointer<SchoolLogo>(this), container.read(schoolLogoServiceProvider), parsed),
                  QStringLiteral("SchoolLogo"));
  }
}

QByteArray SchoolLogo::dataUrlBytes(const QString& url) {
  if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return {};
  const qsizetype comma = url.indexOf(QLatin1Char(','));
  if (comma < 0) return {};
  // For "data:text/plain;base64,SGk=" the comma is at 22, so the header is the 17 characters
  // "text/plain;base64" and the payload "SGk=" decodes to "Hi".
  const QString header = url.mid(5, comma - 5);
  const QByteArray payload = url.mid(comma + 1).toLatin1();
  return header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
             ? QByteArray::fromBase64(payload)
             : QByteArray::fromPercentEncoding(payload);
}

void SchoolLogo::_setImage(const QByteArray& bytes) {
  // Decoding into a local first means that unreadable bytes leave m_image as it was.
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes)) return;
  m_image = std::move(image);
  update();
}

void SchoolLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, m_size, m_size);
  if (m_image.isNull()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::chipFill));
    p.drawEllipse(box);
    AppIcons::school.paint(p, box, m_size * 0.55, AppColors::color(AppColors::primary));
    return;
  }
  QPainterPath clip;
  clip.addRoundedRect(box, m_radius, m_radius);
  p.setClipPath(clip);
  // Cover the square: scale until both sides fill it, then take the middle.
  const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  // A 100 x 50 picture in a box of 44 scales to 88 x 44 and starts at x = -22; the clip cuts off
  // 22 on both sides.
  const QRectF target((m_size - scaled.width()) / 2, (m_size - scaled.height()) / 2, scaled.width(),
                      scaled.height());
  p.drawImage(target, m_image);
}

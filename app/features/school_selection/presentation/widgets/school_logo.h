#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

// A school's logo from its address (http, https or a data: URL), cropped to fill a square of `size`
// logical pixels with corners of `cornerRadius` (half the size gives a circle). Without an address, or
// while the image is not there (loading, unreachable, not an image), a circle with the school icon.
class SchoolLogo : public QWidget {
  Q_OBJECT
 public:
  // An http(s) address is fetched through the container's logo service.
  SchoolLogo(kit::ProviderContainer& container, std::optional<QString> logoUrl, int size, qreal cornerRadius,
             QWidget* parent = nullptr);

  bool hasImage() const { return !m_image.isNull(); }
  QSize sizeHint() const override { return {m_size, m_size}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The image bytes of a data: URL; empty for anything else.
  static QByteArray dataUrlBytes(const QString& url);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend struct SchoolLogoLoader;
  void _setImage(const QByteArray& bytes);

  int m_size;
  qreal m_radius;
  QImage m_image;
};

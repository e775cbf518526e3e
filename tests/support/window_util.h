#pragma once

#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <zlib.h>

#include <cstring>
#include <initializer_list>
#include <memory>

namespace lumora::test {

// A top-level window that holds only `content` (a router's view, a page), shown at that size.
inline std::unique_ptr<QWidget> showInWindow(QWidget* content, int width, int height) {
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  window->resize(width, height);
  window->show();
  return window;
}

// A widget holding `widgets` side by side, left-aligned (a row of a component gallery).
inline QWidget* widgetRow(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  for (QWidget* c : widgets) l->addWidget(c);
  l->addStretch();
  return w;
}

// The one folder of pictures that tests keep for a person to look at: "screenshots" in the build
// folder (LUMORA_BUILD_DIR; the temporary folder when that is not set).
inline QString screenshotDir() {
  const QString dir = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR", QDir::tempPath()))
                          .filePath(QStringLiteral("screenshots"));
  QDir().mkpath(dir);
  return dir;
}

namespace detail {
inline void appendBigEndian(QByteArray& out, quint32 value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}
inline void appendPngChunk(QByteArray& out, const char* type, const QByteArray& data) {
  appendBigEndian(out, quint32(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  appendBigEndian(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start),
                                     uInt(out.size() - start))));
}
}  // namespace detail

// `picture` as a PNG file at `path` (8-bit RGB, or RGBA when it has an alpha channel): its rows
// unfiltered, deflated at zlib's fastest level. Not Qt's PNG writer: that tries every row filter on
// every row and deflates at the default level, which took about a fifth of a screen test's processor
// time under the sanitizers; a screen's flat colours pack about as small this way.
inline bool writePng(const QImage& picture, const QString& path) {
  if (picture.isNull()) return false;
  const bool alpha = picture.hasAlphaChannel();
  const QImage image = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const qsizetype rowBytes = qsizetype(image.width()) * (alpha ? 4 : 3);
  QByteArray rows(image.height() * (rowBytes + 1), Qt::Uninitialized);
  for (int y = 0; y < image.height(); ++y) {
    char* row = rows.data() + y * (rowBytes + 1);
    row[0] = 0;  // filter type "none"
    std::memcpy(row + 1, image.constScanLine(y), size_t(rowBytes));
  }
  uLongf packedSize = compressBound(uLong(rows.size()));
  QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), 1) != Z_OK)
    return false;
  packed.truncate(qsizetype(packedSize));

  QByteArray header;
  detail::appendBigEndian(header, quint32(image.width()));
  detail::appendBigEndian(header, quint32(image.height()));
  header.append(char(8));              // bits per sample
  header.append(char(alpha ? 6 : 2));  // colour type: RGBA or RGB
  header.append(QByteArray(3, '\0'));  // the standard compression and filter methods, no interlace
  QByteArray file("\x89PNG\r\n\x1a\n", 8);
  detail::appendPngChunk(file, "IHDR", header);
  detail::appendPngChunk(file, "IDAT", packed);
  detail::appendPngChunk(file, "IEND", {});
  QFile out(path);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size() &&
         out.flush();
}

// Saves `picture` as `name`.png in the screenshot folder, and copies it into LUMORA_SCREENS_DIR too
// when that is set; returns the saved path, empty when it could not be written.
inline QString savePicture(const QPixmap& picture, const QString& name) {
  const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!writePng(picture.toImage(), path)) return {};
  const QString copyTo = qEnvironmentVariable("LUMORA_SCREENS_DIR");
  if (!copyTo.isEmpty()) {
    const QString target = QDir(copyTo).filePath(name + QStringLiteral(".png"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    QFile::copy(path, target);
  }
  return path;
}
inline QString savePicture(QWidget& widget, const QString& name) {
  return savePicture(widget.grab(), name);
}

}  // namespace lumora::test

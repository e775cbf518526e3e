#pragma once

#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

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

// PNG quality of the saved pictures: Qt maps 80 to zlib level 1.
inline constexpr int kPictureQuality = 80;

// Saves `picture` as `name`.png in the screenshot folder, and copies it into LUMORA_SCREENS_DIR too
// when that is set; returns the saved path, empty when it could not be written.
inline QString savePicture(const QPixmap& picture, const QString& name) {
  const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
  QDir().mkpath(QFileInfo(path).absolutePath());
  // At the fastest zlib level (Qt's PNG quality 80): the test suite writes about a thousand pictures
  // under the sanitizers, and at the default level compressing them took about a fifth of the screen
  // tests' processor time; the files stay ordinary PNGs, somewhat larger.
  if (!picture.save(path, "PNG", kPictureQuality)) return {};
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

#pragma once

#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <QWidget>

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

// Saves a picture of `widget` as `dir`/`name`.png, and copies it into LUMORA_SCREENS_DIR too when
// that is set, for a person to look at; returns the saved path.
inline QString savePicture(QWidget& widget, const QString& dir, const QString& name) {
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  widget.grab().save(path);
  const QString copyTo = qEnvironmentVariable("LUMORA_SCREENS_DIR");
  if (!copyTo.isEmpty()) {
    QDir().mkpath(copyTo);
    const QString target = QDir(copyTo).filePath(name + QStringLiteral(".png"));
    QFile::remove(target);
    QFile::copy(path, target);
  }
  return path;
}

}  // namespace lumora::test

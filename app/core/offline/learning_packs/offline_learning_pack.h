#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One built-in pack of early-years material. `assets` are paths of the program's own resources
// ("assets/data/..." is read from ":/assets/data/..."); no screen shows the topics.
struct OfflineLearningPack {
  QString id;
  QString title;
  QString titleHi;
  QString classRange;
  QStringList assets;
  QStringList topics;

  // The five packs, in the order the offline page lists them.
  static const QList<OfflineLearningPack>& builtIn();
  // The built-in pack with `id`, or null.
  static const OfflineLearningPack* find(const QString& id);
  // The resource path an asset is read from.
  static QString resourcePath(const QString& asset);
};

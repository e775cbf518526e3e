#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"

#include <QList>
#include <QRgb>
#include <QString>

class QWidget;

// One figure of a row of statistic tiles.
struct StatTileFigure {
  QString name;  // the tile's object name
  AppIcon icon;
  BiText value;
  BiText label;
  QRgb accent;
  // The value in the accent too (a sum of money in its direction's colour), not in the text colour.
  bool valueInAccent = false;
};

// The headline figures of a page: statistic tiles side by side while they fit, wrapping into even columns
// when they do not.
QWidget* statTileRow(const QList<StatTileFigure>& figures);

#pragma once

#include "kit/provider.h"

#include <QWidget>

class PageColumn;

// The way into the campus screens ("/campus"): a tile for each one the signed-in role may open, in the
// sections of the campus office and the smart campus. It holds no data of its own.
class CampusHubPage : public QWidget {
  Q_OBJECT
 public:
  explicit CampusHubPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The locations of the tiles shown, in their order.
  QStringList shownTiles() const;

 private:
  void _open(const QString& route);

  PageColumn* m_column = nullptr;
};

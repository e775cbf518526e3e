#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class IconButton;
class QStackedLayout;
class QVBoxLayout;
namespace kit {
class ProviderContainer;
}

// "/ngo_map": the NGO's schools, project and plantation sites with their coordinates, each with a copyable
// web map link; no map is drawn. A super or NGO administrator's opening places the three default sites on
// an empty map; while the map holds no site only a progress indicator shows.
class NgoMapPage : public QWidget {
  Q_OBJECT
 public:
  explicit NgoMapPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // "School · 26.9000, 75.8000".
  static QString subtitleOf(const MapLocation& location);

  // A listed site: its icon, name, subtitle and the button that copies its link.
  struct Row {
    AppIcon icon;
    QString name;
    QString subtitle;
    QString link;
    IconButton* copy = nullptr;
  };
  const QList<Row>& rows() const { return m_rows; }
  bool showsProgress() const;

 private:
  void _render(const QList<MapLocation>& stored);
  void _copy(const QString& link);

  QString m_mapHost;
  QStackedLayout* m_views = nullptr;
  QWidget* m_progress = nullptr;
  QWidget* m_body = nullptr;
  QVBoxLayout* m_list = nullptr;
  QList<Row> m_rows;
  std::optional<kit::BroadcastStream<NgoFeed<MapLocation>>> m_stream;
  kit::Subscription m_subscription;
};

#pragma once

#include "core/theme/app_icon.h"
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CommonPrimaryButton;
class QGridLayout;
class QVBoxLayout;
namespace kit {
class ProviderContainer;
}

// "/project_gallery": photos, videos and progress updates of the NGO's projects, newest first, as a grid
// of two columns; three samples under a heading line while none is stored. Only super and NGO
// administrators have "Add Update", which stores one fixed update. Media links are neither shown nor
// loaded.
class ProjectGalleryPage : public QWidget {
  Q_OBJECT
 public:
  explicit ProjectGalleryPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  static QList<GalleryItem> sampleItems();
  // The update "Add Update" stores, published now.
  static GalleryItem addedItem();

  // A shown gallery card: its media icon and its texts in the language of the moment.
  struct Card {
    AppIcon mediaIcon;
    QString title;
    QString category;
    QString description;
  };
  const QList<Card>& cards() const { return m_cards; }
  bool showsSamples() const { return m_samples; }
  // Null for a visitor.
  CommonPrimaryButton* addButton() const { return m_add; }

 private:
  void _render(const QList<GalleryItem>& stored);
  void _addUpdate();
  static QCoro::Task<> _save(QPointer<ProjectGalleryPage> page, NgoEcosystemService* store);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_list = nullptr;
  CommonPrimaryButton* m_add = nullptr;
  bool m_samples = true;
  QList<Card> m_cards;
  std::optional<kit::BroadcastStream<NgoFeed<GalleryItem>>> m_stream;
  kit::Subscription m_subscription;
};

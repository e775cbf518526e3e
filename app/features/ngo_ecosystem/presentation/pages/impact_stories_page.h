#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "core/theme/app_icon.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class IconButton;
class QVBoxLayout;
namespace kit {
class ProviderContainer;
}

// "/impact_stories": what the NGO's support changed, newest first; three samples while none is stored.
// Only super and NGO administrators have the add button, which stores one fixed story.
class ImpactStoriesPage : public QWidget {
  Q_OBJECT
 public:
  explicit ImpactStoriesPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  static QList<ImpactStory> sampleStories();
  // The story the add button stores, published now.
  static ImpactStory addedStory();

  // A shown story card: its chip, media icon, title line and body.
  struct Card {
    QString chip;
    AppIcon mediaIcon;
    QString title;
    QString body;
  };
  const QList<Card>& cards() const { return m_cards; }
  bool showsSamples() const { return m_samples; }
  // Null for a visitor.
  IconButton* addButton() const { return m_add; }

 private:
  void _render(const QList<ImpactStory>& stored);
  void _addStory();
  static QCoro::Task<> _save(QPointer<ImpactStoriesPage> page, NgoEcosystemService* store);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_list = nullptr;
  IconButton* m_add = nullptr;
  bool m_samples = true;
  QList<Card> m_cards;
  std::optional<kit::BroadcastStream<NgoFeed<ImpactStory>>> m_stream;
  kit::Subscription m_subscription;
};

#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppListTile;
class QVBoxLayout;
namespace kit {
class ProviderContainer;
}

// "/documents": the NGO's public compliance documents, or one default of each kind for the current year
// while none is stored. Choosing one names the document and says the NGO administration uploads it;
// nothing is downloaded or opened here.
class PublicDocumentCenterPage : public QWidget {
  Q_OBJECT
 public:
  explicit PublicDocumentCenterPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // One of each kind, in the kinds' order, titled with its label and dated `year`.
  static QList<PublicDocument> defaultDocuments(int year);
  // The card's title: the document's own, else its kind's label.
  static QString titleOf(const PublicDocument& document);
  // "Year 2026", or "Official document" without a year.
  static QString subtitleOf(const PublicDocument& document);
  // What choosing the document says.
  static QString announcementOf(const PublicDocument& document);

  const QList<AppListTile*>& cards() const { return m_cards; }
  bool showsDefaults() const { return m_defaults; }

 private:
  void _render(const QList<PublicDocument>& stored);

  QVBoxLayout* m_list = nullptr;
  bool m_defaults = true;
  QList<AppListTile*> m_cards;
  std::optional<kit::BroadcastStream<NgoFeed<PublicDocument>>> m_stream;
  kit::Subscription m_subscription;
};

#pragma once

#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

class CampusFirestoreService;

// Suggests open reports of the opposite kind that may describe the same object as a report, by the words
// they share; runs on the client alone.
class CampusLostFoundAi {
 public:
  static constexpr int kMaxSuggestions = 5;

  explicit CampusLostFoundAi(CampusFirestoreService& store) : m_store(store) {}

  // At most 5 suggestions from the school's open reports as they stand now, best first. A list that cannot
  // be read fails the task.
  QCoro::Task<QList<LostFoundMatch>> suggestMatches(QString schoolId, LostFoundItem item);

  // The ranking itself: the candidates of the other kind sharing a word with the item's title and
  // description, scored by the share of the item's words they have; equal scores keep the list's order.
  static QList<LostFoundMatch> rankMatches(const LostFoundItem& item, const QList<LostFoundItem>& open);
  // Lower-cased words of 3 or more ASCII letters, digits or underscores; anything else separates.
  static QSet<QString> _tokenize(const QString& text);

 private:
  CampusFirestoreService& m_store;
};

extern const kit::Provider<CampusLostFoundAi> campusLostFoundAiProvider;

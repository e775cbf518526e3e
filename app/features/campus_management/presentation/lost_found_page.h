#pragma once

#include "features/campus_management/data/campus_firestore_service.h"
#include "features/campus_management/domain/campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppDialog;
class CommonPrimaryButton;
class CampusBoard;
class SegmentedChoice;
class TextField;

// The school's lost-and-found board ("/lost_found"): a form that reports an object lost or found, the
// open reports as they change, and the word matcher's suggestions for each report.
class LostFoundPage : public QWidget {
  Q_OBJECT
 public:
  explicit LostFoundPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~LostFoundPage() override;

  // "67% match": the score in whole percent, halves away from zero.
  static QString matchText(double score);
  // "AI 66%": a stored score in whole percent, cut toward zero.
  static QString storedScoreText(double score);

  const QString& schoolId() const { return m_schoolId; }
  SegmentedChoice* kindChoice() const { return m_kind; }
  TextField* titleField() const { return m_title; }
  TextField* descriptionField() const { return m_description; }
  TextField* nameField() const { return m_name; }
  CommonPrimaryButton* reportButton() const { return m_report; }
  const QList<LostFoundItem>& shownReports() const { return m_shown; }
  QString messageText() const;

  // Saves the form as a report of the chosen kind, then says how many suggestions the matcher has.
  void report();
  // Opens the suggestions of the shown report at `index`; false when there is none.
  bool showMatches(int index);

 private:
  void _render();
  QWidget* _card(const LostFoundItem& item, int index);
  void _chooseKind(const QString& kind);
  void _fail(const QString& message);
  bool _lostChosen() const;

  static QCoro::Task<> _report(QPointer<LostFoundPage> page, LostFoundItem item);
  static QCoro::Task<> _aiMatch(QPointer<LostFoundPage> page, LostFoundItem item);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  SegmentedChoice* m_kind = nullptr;
  TextField* m_title = nullptr;
  TextField* m_description = nullptr;
  TextField* m_name = nullptr;
  CommonPrimaryButton* m_report = nullptr;
  std::unique_ptr<CampusBoard> m_board;
  std::optional<kit::BroadcastStream<CampusFeed<LostFoundItem>>> m_feed;
  QList<LostFoundItem> m_shown;
};

#pragma once

#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppChip;
class CommonPrimaryButton;
class QVBoxLayout;
class SegmentedChoice;
class TextArea;
class TextField;
namespace kit {
class ProviderContainer;
}

// "/feedback": anyone sends the NGO a suggestion, feedback or complaint, with a name and contact if they
// wish. The ten newest submissions with their state are listed for super and NGO administrators (the
// stored submissions hold the senders' contacts, which only they read); a row never shows who sent it.
class PublicFeedbackPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownSubmissions = 10;

  explicit PublicFeedbackPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  SegmentedChoice* typeChoice() const { return m_type; }
  TextField* nameField() const { return m_name; }
  TextField* contactField() const { return m_contact; }
  TextArea* messageField() const { return m_message; }
  CommonPrimaryButton* submitButton() const { return m_submit; }
  bool showsList() const { return m_list != nullptr; }

  // A listed submission: its message, "complaint · open" and its state's chip.
  struct Row {
    QString message;
    QString subtitle;
    AppChip* chip = nullptr;
  };
  const QList<Row>& rows() const { return m_rows; }

 private:
  void _render(const QList<PublicFeedback>& all);
  void _submit();
  static QCoro::Task<> _save(QPointer<PublicFeedbackPage> page, NgoEcosystemService* store,
                             PublicFeedback feedback);

  kit::ProviderContainer& m_container;
  FeedbackType m_chosen = FeedbackType::feedback;
  SegmentedChoice* m_type = nullptr;
  TextField* m_name = nullptr;
  TextField* m_contact = nullptr;
  TextArea* m_message = nullptr;
  CommonPrimaryButton* m_submit = nullptr;
  QVBoxLayout* m_list = nullptr;
  QList<Row> m_rows;
  std::optional<kit::BroadcastStream<NgoFeed<PublicFeedback>>> m_stream;
  kit::Subscription m_subscription;
};

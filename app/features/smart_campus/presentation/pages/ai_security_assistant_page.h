#pragma once

#include "features/smart_campus/data/smart_campus_firestore_service.h"
#include "kit/stream.h"

#include <QList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QStackedLayout;
class QVBoxLayout;
class SelectBox;

// "/ai_security": a simulated detection of the chosen threat on the main gate camera, which logs an
// event, registers its clip record and sends the alert, above the school's recent events.
class AiSecurityAssistantPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kSent = "AI security alert sent to authorized users";

  explicit AiSecurityAssistantPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  AiThreatType chosen() const { return m_chosen; }
  SelectBox* threatBox() const { return m_threat; }
  const QList<AiSecurityEvent>& shown() const { return m_shown; }
  // What the button does: one detection of the chosen type.
  void analyze();
  void resolve(const QString& eventId);

 private:
  void _render(const QList<AiSecurityEvent>& events);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  AiThreatType m_chosen = AiThreatType::suspiciousActivity;
  SelectBox* m_threat = nullptr;
  QStackedLayout* m_stack = nullptr;
  QVBoxLayout* m_rows = nullptr;
  QList<AiSecurityEvent> m_shown;
  kit::BroadcastStream<SmartCampusFeed<AiSecurityEvent>> m_stream;
  kit::Subscription m_subscription;
};

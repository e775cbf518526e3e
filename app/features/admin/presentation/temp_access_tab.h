#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/managed_user.h"
#include "core/admin/domain/temporary_access_grant.h"
#include "core/auth/domain/app_user.h"
#include "kit/date_time.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class QVBoxLayout;

// What the grant dialog holds while it is open: set when it opens (the first teacher, the attendance
// bundle, seven days from now) and changed by its fields and pickers.
struct GrantForm {
  QList<ManagedUser> teachers;
  int teacher = 0;
  TemporaryRoleType roleType = TemporaryRoleType::attendanceAdmin;
  TempAccessDuration duration = TempAccessDuration::sevenDays;
  kit::LocalDateTime start;
  kit::LocalDateTime end;
};

// The "Temp Access" tab: lends a teacher of the school worked in a bundle of keys for a while, and
// lists the school's grants with their state; active ones can be revoked, pending ones approved by an
// NGO administrator.
class TempAccessTab : public QWidget {
  Q_OBJECT
 public:
  TempAccessTab(kit::ProviderContainer& container, AppUser actor, QString schoolId,
                QWidget* parent = nullptr);

  // As a tap on "Grant Temporary Access": reads the teachers, then opens the dialog or says there are
  // none. Finishes when the dialog is open or the snack bar shows.
  QCoro::Task<> openGrantDialog();
  // The open grant dialog's values (the fields show them), or null.
  GrantForm* form() const { return m_form.get(); }
  // Shows the custom range's rows after a change of `form()->duration` made outside the fields.
  void refreshForm();
  // As a tap on "Start: " or "End: " of the custom range: opens the date picker.
  AppDialog* pickStart();
  AppDialog* pickEnd();
  // The custom range's rows as shown ("Start: 1/1/2026", "End: 8/1/2026"), empty while they are hidden.
  QStringList rangeTexts() const { return m_rangeTexts; }

  // The grant ids of the cards shown, in order.
  QStringList shownIds() const;
  QWidget* cardOf(const QString& id) const;
  QString emptyText() const { return m_emptyText; }
  // As a tap on a card's "Revoke" or "Approve"; false without such a card or button.
  bool revoke(const QString& id);
  bool approve(const QString& id);

 private:
  void _render(const QList<TemporaryAccessGrant>& grants);
  QWidget* _card(const TemporaryAccessGrant& grant);
  void _showDialog(QList<ManagedUser> teachers);
  void _showRange();
  kit::LocalDateTime _endOfForm() const;
  const TemporaryAccessGrant* _grant(const QString& id) const;

  static QCoro::Task<> _grantAccess(QPointer<TempAccessTab> tab, QPointer<AppDialog> dialog,
                                    ManagedUser teacher, TemporaryRoleType type, kit::LocalDateTime start,
                                    kit::LocalDateTime end);
  static QCoro::Task<> _decide(QPointer<TempAccessTab> tab, TemporaryAccessGrant grant, bool approving);

  kit::ProviderContainer& m_container;
  AppUser m_actor;
  QString m_school;
  kit::BroadcastStream<AdminFeed<TemporaryAccessGrant>> m_stream;
  kit::Subscription m_subscription;
  QVBoxLayout* m_list = nullptr;
  QList<TemporaryAccessGrant> m_grants;
  QList<QWidget*> m_cards;
  QString m_emptyText;
  bool m_reading = false;
  std::shared_ptr<GrantForm> m_form;
  QPointer<AppDialog> m_dialog;
  QPointer<QWidget> m_range;
  QStringList m_rangeTexts;
};

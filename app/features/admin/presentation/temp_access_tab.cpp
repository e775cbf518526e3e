/*
 * Lists a school's temporary access grants as cards and lets the actor create, approve or revoke
 * them through TemporaryAccessService. The list has one source, the service's stream: each feed
 * makes _render rebuild the cards, and the actions never change the list themselves. A new grant
 * goes from openGrantDialog, which reads the teachers, to _showDialog, whose fields and date
 * pickers write into one shared GrantForm, and on to _grantAccess. The service calls are
 * coroutines that may outlast the tab or the dialog, so guarded pointers are tested again after
 * each wait.
 */
#include "features/admin/presentation/temp_access_tab.h"

#include "core/admin/services/temporary_access_service.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "features/admin/presentation/admin_user_reads.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace {

const QString kTempAccessTag = QStringLiteral("TempAccessTab");
constexpr int kNoTeachersNoticeMs = 4000;
constexpr qreal kGrantButtonHeight = 34;
// How far ahead the pickers reach, counted from today.
constexpr int kPickerDays = 365;

ChipTone grantStatusTone(TemporaryAccessStatus status) {
  switch (status) {
    case TemporaryAccessStatus::pending: return ChipTone::warning;
    case TemporaryAccessStatus::active: return ChipTone::success;
    case TemporaryAccessStatus::expired: return ChipTone::neutral;
    case TemporaryAccessStatus::revoked:
    case TemporaryAccessStatus::rejected: return ChipTone::danger;
  }
  // Covers a value that no case names. With no default label in the switch, a compiler can still
  // warn when a new status is added.
  return ChipTone::neutral;
}

// Day before month, without leading zeros: the fifth of March gives "5/3".
QString grantDayMonth(const kit::LocalDateTime& t) {
  return QStringLiteral("%1/%2").arg(t.day()).arg(t.month());
}

QString grantDayMonthYear(const kit::LocalDateTime& t) {
  return QStringLiteral("%1/%2/%3").arg(t.day()).arg(t.month()).arg(t.year());
}

// `day` at the time of day of `time`: picking a day keeps the hour the range had.
kit::LocalDateTime onPickedDay(QDate day, const kit::LocalDateTime& time) {
  // An end on the 12th at 14:30:05 moved to the 20th becomes the 20th at 14:30:05.
  return kit::LocalDateTime(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
}

}  // namespace

TempAccessTab::TempAccessTab(kit::ProviderContainer& container, AppUser actor, QString schoolId,
                             QWidget* parent)
    : QWidget(parent), m_container(container), m_actor(std::move(actor)), m_school(std::move(schoolId)) {
  setObjectName(QStringLiteral("tempAccessTab"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("tempAccessList")});
  auto* intro = new AppCard({.name = QStringLiteral("grantIntro")});
  intro->column()->setSpacing(AppSpace::s);
  intro->add(new AppText(BiText("Grant Temporary Access", "अस्थायी पहुँच दें"),
                         {.role = AppType::bodyLarge.weighted(700)}));
  intro->add(new AppText(BiText("Principal can grant teachers temporary admin roles (1–30 days or custom)."),
                         {.role = AppType::caption, .color = AppColors::secondaryText}));
  auto* open = new CommonPrimaryButton(BiText("Grant Temporary Access"),
                                       [this] { kit::detached(openGrantDialog(), kTempAccessTag); },
                                       {.icon = AppIcons::timer});
  open->setObjectName(QStringLiteral("grantOpen"));
  intro->add(open, 0, Qt::AlignLeft);
  column->add(intro);
  column->add(
      new AppText(BiText("Active & Recent Grants", "सक्रिय अनुदान"), {.role = AppType::title.weighted(700)}));
  auto* listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->addStretch(1);
  l->addWidget(column);
  // Shows the empty text until the first feed comes. It runs before listening starts, so a feed
  // delivered at once would not be overwritten by the empty list.
  _render({});

  m_stream = m_container.read(temporaryAccessServiceProvider).watchSchoolGrants(m_school);
  // The listener holds a guarded pointer and drops a feed that arrives after the tab is gone.
  const QPointer<TempAccessTab> self(this);
  m_subscription = m_stream.listen([self](const AdminFeed<TemporaryAccessGrant>& feed) {
    if (!self) return;
    // A failed read shows as an empty list; the log says why.
    if (feed.error) AppLogger::warning(QStringLiteral("grants not loaded: ") + *feed.error, kTempAccessTag);
    self->_render(feed.items);
  });
}

QStringList TempAccessTab::shownIds() const {
  QStringList out;
  for (const TemporaryAccessGrant& g : m_grants) out << g.id;
  return out;
}

// Finds a card by the "grantId" property that _card sets. Only cards of the latest _render are
// searched; null means that no card has this id.
QWidget* TempAccessTab::cardOf(const QString& id) const {
  for (QWidget* card : m_cards) {
    if (card->property("grantId").toString() == id) return card;
  }
  return nullptr;
}

// The pointer leads into m_grants and holds only until the next _render replaces that list, so
// copy the grant before any wait.
const TemporaryAccessGrant* TempAccessTab::_grant(const QString& id) const {
  for (const TemporaryAccessGrant& g : m_grants) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

// The status is worked out afresh, so a grant that ran out after its card was drawn is turned down
// here although the button still shows. True means that the request was started, not that the
// service accepted it.
bool TempAccessTab::revoke(const QString& id) {
  const TemporaryAccessGrant* grant = _grant(id);
  if (!grant || grant->statusAt(kit::LocalDateTime::now()) != TemporaryAccessStatus::active) return false;
  // At once, without a confirmation.
  kit::detached(_decide(QPointer<TempAccessTab>(this), *grant, false), kTempAccessTag);
  return true;
}

// Repeats the conditions under which _card shows the button, because time may have passed since
// then and the method can be called without the button. As in revoke, true only means started.
bool TempAccessTab::approve(const QString& id) {
  const TemporaryAccessGrant* grant = _grant(id);
  if (!grant || grant->statusAt(kit::LocalDateTime::now()) != TemporaryAccessStatus::pending ||
      m_actor.role != UserRole::ngoAdmin)
    return false;
  kit::detached(_decide(QPointer<TempAccessTab>(this), *grant, true), kTempAccessTag);
  return true;
}

// The grant comes by value because a feed may replace m_grants while the service works. The tab is
// used untested at the top: a QCoro task starts running as soon as it is called, so the caller's
// tab is still there.
QCoro::Task<> TempAccessTab::_decide(QPointer<TempAccessTab> tab, TemporaryAccessGrant grant,
                                     bool approving) {
  TemporaryAccessService& service = tab->m_container.read(temporaryAccessServiceProvider);
  // Copied before the wait, so that nothing is read from the tab while the service call is under
  // way.
  const AppUser actor = tab->m_actor;
  std::optional<QString> failure;
  try {
    if (approving) {
      co_await service.approveGrant(actor, grant);
    } else {
      co_await service.revokeAccess(grant, actor);
    }
  } catch (...) {
    // Kept as text and shown after the handler, so a refusal and any other exception take the same
    // path.
    failure = AdminRefusal::text(std::current_exception());
  }
  // Success shows no message; the card changes when the stream delivers its next feed.
  if (tab && failure) AdminRefusal::show(tab, *failure);
}

// Replaces the whole list instead of comparing it with the old one. m_grants, m_cards and
// m_emptyText change together here, so shownIds, cardOf and the screen describe the same feed.
void TempAccessTab::_render(const QList<TemporaryAccessGrant>& grants) {
  m_grants = grants;
  LayoutTools::clearLater(m_list->parentWidget());
  m_cards.clear();
  m_emptyText.clear();
  if (grants.isEmpty()) {
    m_emptyText = QStringLiteral("No grants yet");
    m_list->addWidget(new AppText(BiText(m_emptyText), {.color = AppColors::secondaryText,
                                                        .align = Qt::AlignCenter,
                                                        .name = QStringLiteral("grantsEmpty")}));
    return;
  }
  for (const TemporaryAccessGrant& grant : grants) {
    QWidget* card = _card(grant);
    m_cards << card;
    m_list->addWidget(card);
  }
}

// Builds one card: title and period at the left, status and the allowed action at the right. At
// most one button appears, since active and pending exclude each other.
QWidget* TempAccessTab::_card(const TemporaryAccessGrant& grant) {
  auto* card = new AppCard({.name = QStringLiteral("grantCard")});
  card->setProperty("grantId", grant.id);
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(
      BiText(grant.targetName + QStringLiteral(" — ") + TemporaryRoleTypeX::label(grant.roleType)),
      {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("grantTitle")}));
  // Only the end carries its year. A grant from 28 December to 4 January 2030 with three
  // permissions reads "28/12 → 4/1/2030", then on a second line who gave it and "3 permissions".
  texts->addWidget(new AppText(
      BiText(grantDayMonth(grant.startDate) + QStringLiteral(" → ") + grantDayMonthYear(grant.endDate) +
             QStringLiteral("\nBy ") + grant.grantedByName + QStringLiteral(" · ") +
             QString::number(grant.permissions.size()) + QStringLiteral(" permissions")),
      {.role = AppType::caption,
       .color = AppColors::secondaryText,
       .name = QStringLiteral("grantSubtitle")}));
  row->addLayout(texts, 1);
  auto* side = new QVBoxLayout;
  side->setSpacing(AppSpace::xs);
  // Taken from the clock while the card is built; the chip and the buttons share this one value,
  // so they cannot disagree within a card.
  const TemporaryAccessStatus status = grant.statusAt(kit::LocalDateTime::now());
  side->addWidget(new AppChip(BiText(TemporaryAccessStatusX::name(status)),
                              {.tone = grantStatusTone(status), .name = QStringLiteral("grantStatus")}),
                  0, Qt::AlignRight);
  // The buttons keep the id, not the grant, so a press looks the grant up in the list as it is at
  // that moment.
  const QString id = grant.id;
  if (status == TemporaryAccessStatus::active) {
    auto* revokeButton =
        new CommonSecondaryButton(BiText("Revoke"), [this, id] { revoke(id); },
                                  {.tone = ButtonTone::danger, .height = kGrantButtonHeight});
    revokeButton->setObjectName(QStringLiteral("grantRevoke"));
    side->addWidget(revokeButton, 0, Qt::AlignRight);
  }
  if (status == TemporaryAccessStatus::pending && m_actor.role == UserRole::ngoAdmin) {
    auto* approveButton =
        new CommonPrimaryButton(BiText("Approve"), [this, id] { approve(id); },
                                {.tone = ButtonTone::success, .height = kGrantButtonHeight});
    approveButton->setObjectName(QStringLiteral("grantApprove"));
    side->addWidget(approveButton, 0, Qt::AlignRight);
  }
  row->addLayout(side);
  card->column()->addLayout(row);
  return card;
}

QCoro::Task<> TempAccessTab::openGrantDialog() {
  // A second press does nothing while the teachers are being read or the dialog is open, so two
  // presses cannot open two dialogs.
  if (m_reading || m_dialog) co_return;
  m_reading = true;
  const QPointer<TempAccessTab> self(this);
  const AdminUserReads::Result read = co_await AdminUserReads::reachable(m_container, m_actor);
  // The tab may have gone during the read, so no member may be touched before this test.
  if (!self) co_return;
  // Reset ahead of the returns below; left set after a failure, it would block each later press.
  m_reading = false;
  if (read.failure) {
    AdminRefusal::show(this, *read.failure);
    co_return;
  }
  QList<ManagedUser> teachers;
  // The read can bring in other roles and schools; only teachers whose stored school is this tab's
  // are offered.
  for (const ManagedUser& u : read.users) {
    if (u.role == UserRole::teacher && u.storedSchoolId() == m_school) teachers << u;
  }
  if (teachers.isEmpty()) {
    AppSnackBar::show(this, QStringLiteral("No teachers found"), {.durationMs = kNoTeachersNoticeMs});
    co_return;
  }
  _showDialog(std::move(teachers));
}

// Needs m_form to be set. A custom range uses the end that was picked; for other durations the end
// is worked out again from the start, so a stored end cannot slip in.
kit::LocalDateTime TempAccessTab::_endOfForm() const {
  if (m_form->duration == TempAccessDuration::custom) return m_form->end;
  return TemporaryAccessService::endDateFromDuration(m_form->duration, m_form->start);
}

void TempAccessTab::_showDialog(QList<ManagedUser> teachers) {
  // Shared with the callbacks below, which keep their own reference: a late one still writes to a
  // living form after m_form has been reset or replaced.
  m_form = std::make_shared<GrantForm>();
  m_form->teachers = std::move(teachers);
  m_form->start = kit::LocalDateTime::now();
  // Gives the end a value at once, so _showRange has a date to print and pickEnd a day to start
  // from.
  m_form->end = TemporaryAccessService::endDateFromDuration(m_form->duration, m_form->start);
  const std::shared_ptr<GrantForm> form = m_form;

  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  // The choice travels as the teacher's position in the list: option "2" stands for
  // form->teachers[2]. The list must therefore keep its order while the dialog is open.
  auto* teacher = new SelectBox({.label = BiText("Teacher", "शिक्षक"),
                                 .name = QStringLiteral("grantTeacher"),
                                 .onChanged = [form](const QString& v) { form->teacher = v.toInt(); }});
  QList<SelectOption> people;
  for (int i = 0; i < form->teachers.size(); ++i)
    people << SelectOption{QString::number(i), BiText(form->teachers[i].name)};
  teacher->setChoices(people, QStringLiteral("0"));
  auto* type = new SelectBox(
      {.label = BiText("Role Type"),
       .name = QStringLiteral("grantRoleType"),
       .onChanged = [form](const QString& v) { form->roleType = TemporaryRoleTypeX::fromName(v); }});
  QList<SelectOption> types;
  for (TemporaryRoleType t : TemporaryRoleTypeX::values())
    types << SelectOption{TemporaryRoleTypeX::name(t), BiText(TemporaryRoleTypeX::label(t))};
  type->setChoices(types, TemporaryRoleTypeX::name(form->roleType));
  const QPointer<TempAccessTab> self(this);
  auto* duration =
      new SelectBox({.name = QStringLiteral("grantDuration"), .onChanged = [self, form](const QString& v) {
                       // QList::value gives a default value for a position outside the list, where
                       // operator[] would not be allowed.
                       const TempAccessDuration chosen = TempAccessDurationX::values().value(v.toInt());
                       form->duration = chosen;
                       // Each change of duration sets the end anew, so an end picked by hand
                       // before it is lost.
                       form->end = TemporaryAccessService::endDateFromDuration(chosen, form->start);
                       if (self) self->refreshForm();
                     }});
  QList<SelectOption> durations;
  const QList<TempAccessDuration>& all = TempAccessDurationX::values();
  for (int i = 0; i < all.size(); ++i) {
    durations << SelectOption{QString::number(i),
                              BiText(TempAccessDurationX::labelEn(all[i]) + QStringLiteral(" / ") +
                                     TempAccessDurationX::labelHi(all[i]))};
  }
  duration->setChoices(durations, QString::number(all.indexOf(form->duration)));
  // Has to exist before the _showRange call below, which fills it or hides it.
  m_range = new QWidget;
  m_range->setObjectName(QStringLiteral("grantRange"));
  auto* rangeLayout = new QVBoxLayout(m_range);
  rangeLayout->setContentsMargins(0, 0, 0, 0);
  rangeLayout->setSpacing(AppSpace::s);
  l->addWidget(teacher);
  l->addWidget(type);
  l->addWidget(duration);
  l->addWidget(m_range);
  l->addWidget(AdminRefusal::dialogNotice(QStringLiteral("grantRefusal")));
  _showRange();

  // The button order matters: Cancel is 0 and Grant is 1, the index tested and used further down.
  // Grant does not close the dialog, so a refusal can appear in it and the choices stay for
  // another try; _grantAccess closes it on success.
  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText("Temporary Access", "अस्थायी पहुँच"),
                             .content = content,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("grantCancel")},
                                         {.label = BiText("Grant", "दें"),
                                          .tone = DialogTone::primary,
                                          .name = QStringLiteral("grantConfirm"),
                                          .closes = false}},
                             .name = QStringLiteral("grantAccess"),
                             .minWidth = 460});
  m_dialog = dialog;
  const QPointer<AppDialog> guard(dialog);
  connect(dialog, &QObject::destroyed, this, [this, form] {
    // The comparison matters when a newer dialog has already set its own form: the late end of the
    // old one must not clear it.
    if (m_form == form) m_form.reset();
  });
  // The dialog is also the context object, so the connection ends with it.
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    if (index != 1 || !self || !guard) return;
    // The position is checked before it is used as an index into the teachers.
    if (form->teacher < 0 || form->teacher >= form->teachers.size()) return;
    // Removes the refusal of an earlier try before the new one starts. The button then shows
    // loading until _grantAccess switches it back.
    guard->findChild<Notice*>(QStringLiteral("grantRefusal"))->setMessage(std::nullopt);
    guard->button(1)->setLoading(true);
    // The dates go as chosen; the service refuses a range that ends before it starts or runs too long.
    kit::detached(_grantAccess(self, guard, form->teachers[form->teacher], form->roleType, form->start,
                               self->_endOfForm()),
                  kTempAccessTag);
  });
}

void TempAccessTab::refreshForm() {
  _showRange();
  // The two date rows come and go with the custom duration, so the dialog has to fit its content
  // again.
  if (m_dialog) m_dialog->adjustSize();
}

// Builds the date rows anew from the form on each call, so call it after any change of duration or
// date. Does nothing without a form. For a duration other than custom the area is emptied and
// hidden, and m_rangeTexts stays empty.
void TempAccessTab::_showRange() {
  if (!m_range || !m_form) return;
  LayoutTools::clearLater(m_range);
  m_rangeTexts.clear();
  const bool custom = m_form->duration == TempAccessDuration::custom;
  m_range->setVisible(custom);
  if (!custom) return;
  m_rangeTexts << QStringLiteral("Start: ") + grantDayMonthYear(m_form->start)
               << QStringLiteral("End: ") + grantDayMonthYear(m_form->end);
  auto* start = new AppListTile(
      BiText(m_rangeTexts[0]), [this] { pickStart(); },
      {.icon = AppIcons::calendarToday, .chevron = false, .name = QStringLiteral("grantStart")});
  auto* end =
      new AppListTile(BiText(m_rangeTexts[1]), [this] { pickEnd(); },
                      {.icon = AppIcons::event, .chevron = false, .name = QStringLiteral("grantEnd")});
  m_range->layout()->addWidget(start);
  m_range->layout()->addWidget(end);
}

AppDialog* TempAccessTab::pickStart() {
  // Without an open dialog there is no form to write to and nothing to open the picker over, so
  // the caller gets null.
  if (!m_form || !m_dialog) return nullptr;
  const QDate today = kit::LocalDateTime::now().toQDate();
  const std::shared_ptr<GrantForm> form = m_form;
  const QPointer<TempAccessTab> self(this);
  // The days run from today to today plus 365. The picked day goes into the shared form first, and
  // the rows are redrawn only if the tab still exists.
  return DatePickerDialog::open(
      m_dialog, {.initial = form->start.toQDate(), .first = today, .last = today.addDays(kPickerDays)},
      [self, form](QDate day) {
        // The end stays where it was.
        form->start = onPickedDay(day, form->start);
        if (self) self->refreshForm();
      });
}

AppDialog* TempAccessTab::pickEnd() {
  if (!m_form || !m_dialog) return nullptr;
  const QDate today = kit::LocalDateTime::now().toQDate();
  const std::shared_ptr<GrantForm> form = m_form;
  const QPointer<TempAccessTab> self(this);
  // The first day offered is the chosen start, but the last is still counted from today: with a
  // start 10 days ahead, the end can be at most 355 days after it.
  return DatePickerDialog::open(
      m_dialog,
      {.initial = form->end.toQDate(), .first = form->start.toQDate(), .last = today.addDays(kPickerDays)},
      [self, form](QDate day) {
        form->end = onPickedDay(day, form->end);
        if (self) self->refreshForm();
      });
}

// Takes the choices by value, so changes to the form during the wait do not reach this request.
// Service, actor and school are read from the tab before the wait, because afterwards the tab may
// be gone.
QCoro::Task<> TempAccessTab::_grantAccess(QPointer<TempAccessTab> tab, QPointer<AppDialog> dialog,
                                          ManagedUser teacher, TemporaryRoleType type,
                                          kit::LocalDateTime start, kit::LocalDateTime end) {
  TemporaryAccessService& service = tab->m_container.read(temporaryAccessServiceProvider);
  const AppUser actor = tab->m_actor;
  const QString school = tab->m_school;
  QString id;
  std::optional<QString> failure;
  try {
    id = co_await service.grantAccess(actor, school, teacher.uid, teacher.name, type, start, end);
  } catch (...) {
    failure = AdminRefusal::text(std::current_exception());
  }
  // With the dialog gone there is no place for a refusal, and a success is not announced either;
  // this test comes before any use of its button.
  if (!dialog) co_return;
  dialog->button(1)->setLoading(false);
  if (failure) {
    // The dialog stays open with its choices, so the user can correct them and press Grant again.
    AdminRefusal::showIn(dialog->findChild<Notice*>(QStringLiteral("grantRefusal")), *failure);
    co_return;
  }
  dialog->accept();
  // Dialog and tab are separate guards, so the tab is tested on its own. The new card itself comes
  // with a feed, not from here.
  if (tab) AppSnackBar::show(tab, QStringLiteral("Grant created: ") + id);
}

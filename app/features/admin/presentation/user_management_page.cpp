/*
 * Shows the accounts an administrator may manage and runs the actions started from their tiles.
 * Reports from the users stream queue a render, which narrows the list by role and then by the
 * chosen chip, and gives each user the buttons the rules allow the signed-in actor. A click goes
 * through _act, which opens a form dialog or starts a detached coroutine that calls a service and
 * reports the outcome. Coroutines hold the page as a QPointer and test it after awaiting, since it
 * may be destroyed meanwhile. The actions never edit the list themselves: it changes when the
 * stream provider reports again.
 */
#include "features/admin/presentation/user_management_page.h"

#include "core/admin/services/hierarchical_admin_service.h"
#include "core/admin/services/user_management_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/config/deployment_settings.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/staff_profile.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/admin_refusal.h"
#include "features/admin/presentation/super_admin_analytics_provider.h"
#include "features/admin/presentation/users_stream_provider.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Marks the page's log lines and is handed to kit::detached with each coroutine started here.
const QString kUserManagementTag = QStringLiteral("UserManagementPage");
constexpr qreal kTileButtonHeight = 40;
constexpr int kCleanupNoticeMs = 5000;

// These object names are the link between actionButton, which sets them, and trigger, which finds
// a button by them. They must stay different from each other, because a tile can hold several of
// these buttons at once.
QString actionName(UserAction action) {
  switch (action) {
    case UserAction::approve: return QStringLiteral("approveButton");
    case UserAction::reject: return QStringLiteral("rejectButton");
    case UserAction::disable: return QStringLiteral("disableButton");
    case UserAction::assignRole: return QStringLiteral("assignRoleButton");
    case UserAction::deleteForever: return QStringLiteral("deleteForeverButton");
    case UserAction::resetPassword: return QStringLiteral("resetPasswordButton");
    case UserAction::remove: return QStringLiteral("deleteButton");
  }
  return {};
}

// The tile buttons: approving is the green one, the three that remove or refuse are red.
ActionButton* actionButton(UserAction action, std::function<void()> run) {
  // The two option sets differ only in tone. Approve has its own options at its case, being the
  // one button with the success tone.
  const ButtonOptions plain{.height = kTileButtonHeight};
  const ButtonOptions red{.tone = ButtonTone::danger, .height = kTileButtonHeight};
  ActionButton* button = nullptr;
  // Only one case runs, so moving run in each of them hands it over exactly once. A new UserAction
  // needs a case here and one in actionName, because the button is used straight after the switch.
  switch (action) {
    case UserAction::approve:
      button = new CommonPrimaryButton(BiText("Approve"), std::move(run),
                                       {.tone = ButtonTone::success, .height = kTileButtonHeight});
      break;
    case UserAction::reject: button = new CommonSecondaryButton(BiText("Reject"), std::move(run), red); break;
    case UserAction::disable:
      button = new CommonSecondaryButton(BiText("Disable", "अक्षम"), std::move(run), plain);
      break;
    case UserAction::assignRole:
      button = new CommonSecondaryButton(BiText("Assign Role", "भूमिका बदलो"), std::move(run), plain);
      break;
    case UserAction::deleteForever:
      button = new CommonSecondaryButton(BiText("Delete for ever", "हमेशा के लिए मिटाओ"), std::move(run), red);
      break;
    case UserAction::resetPassword:
      button = new CommonSecondaryButton(BiText("Reset Password"), std::move(run), plain);
      break;
    case UserAction::remove:
      button = new CommonPrimaryButton(BiText("Delete", "हटाएँ"), std::move(run), red);
      break;
  }
  button->setObjectName(actionName(action));
  return button;
}

// The badge reads in Hindi in both languages.
std::pair<QString, ChipTone> statusBadge(UserAccountStatus status) {
  switch (status) {
    case UserAccountStatus::pending: return {QStringLiteral("अनुमोदन लंबित"), ChipTone::warning};
    case UserAccountStatus::approved: return {QStringLiteral("स्वीकृत"), ChipTone::success};
    case UserAccountStatus::suspended: return {QStringLiteral("निलंबित"), ChipTone::warning};
    case UserAccountStatus::rejected: return {QStringLiteral("अस्वीकृत"), ChipTone::danger};
    // Both states share one badge, so the tile does not tell a disabled account from a deactivated
    // one.
    case UserAccountStatus::disabled:
    case UserAccountStatus::deactivated: return {QStringLiteral("अक्षम"), ChipTone::neutral};
  }
  // A status outside the listed cases is shown like a pending one.
  return {QStringLiteral("अनुमोदन लंबित"), ChipTone::warning};
}

// The service's refusal as the dialog shows it.
QString failureText(std::exception_ptr e) {
  // Cuts the prefix only where the text starts with it: "Invalid argument(s): Pick a school"
  // becomes "Pick a school", while any other message is returned unchanged.
  QString text = kit::describeException(e);
  const QString prefix = QStringLiteral("Invalid argument(s): ");
  if (text.startsWith(prefix)) text.remove(0, prefix.size());
  return text;
}

// Stacks the widgets in a new box, which becomes their parent through its layout. The box itself
// has no parent until the caller puts it in a layout, and deleting it later deletes everything
// inside.
QWidget* centred(std::initializer_list<QWidget*> widgets) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl);
  l->setSpacing(AppSpace::m);
  // A wrapping text takes the whole width (it centres its own lines): placed by alignment it would be
  // given its one-line width and a height too short for the lines it then wraps into.
  for (QWidget* w : widgets) l->addWidget(w, 0, qobject_cast<AppText*>(w) ? Qt::Alignment() : Qt::AlignHCenter);
  return box;
}

AppText* centredText(BiText text, const QString& name) {
  return new AppText(std::move(text),
                     {.color = AppColors::secondaryText, .align = Qt::AlignCenter, .name = name});
}

}  // namespace

// Access is decided once, here, and kept in m_denied; a later change of the actor's role does not
// switch between the two builds. The denied page gets no chips, list or stream listener, which is
// why setFilter, _render and startCleanup return early when m_denied is set.
UserManagementPage::UserManagementPage(kit::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)) {
  setObjectName(QStringLiteral("UserManagementPage"));
  const AppUser actor = m_container.read(currentUserProvider);
  m_denied = !UserManagementRules::mayOpen(actor.role);
  if (m_denied) {
    _buildDenied();
  } else {
    _build();
  }
}

void UserManagementPage::_buildDenied() {
  auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true});
  column->add(centredText(BiText("Access denied", "पहुँच अस्वीकृत"), QStringLiteral("accessDenied")));
  AppPageScaffold::fill(this, m_container, BiText("User Management"), column, {.embedded = m_options.inConsole});
}

void UserManagementPage::_build() {
  const AppUser actor = m_container.read(currentUserProvider);
  QList<QWidget*> actions;
  // Inside the console there is no app bar, and so no clean-up.
  if (actor.role == UserRole::superAdmin && !m_options.inConsole) {
    // The button and the progress ring share one holder, so that _setCleaning can swap them in the
    // same place of the app bar. In the console, and for other roles, neither is made, and
    // _setCleaning therefore tests both pointers.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("cleanupAction"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    m_cleanupButton = AppBarActions::icon(
        AppIcons::cleaningServices, [this] { startCleanup(); },
        BiText("Delete users of deleted schools", "डिलीटेड स्कूलों के users हटाएँ"));
    m_cleanupButton->setObjectName(QStringLiteral("cleanupButton"));
    m_cleanupProgress = new CircularProgress(AppColors::color(AppColors::onDark), 20, 2.5);
    m_cleanupProgress->setObjectName(QStringLiteral("cleanupProgress"));
    m_cleanupProgress->hide();
    row->addWidget(m_cleanupButton);
    row->addWidget(m_cleanupProgress, 0, Qt::AlignCenter);
    actions << holder;
  }

  m_column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("userList")});
  m_chips = m_column->add(new QWidget);
  m_chips->setObjectName(QStringLiteral("userFilterChips"));
  auto* chipRow = new QHBoxLayout(m_chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(AppSpace::s);
  // The chips and the list sit in separate boxes of the column, because _render empties and
  // refills their two layouts separately.
  auto* listBox = m_column->add(new QWidget);
  m_list = new QVBoxLayout(listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::m);
  // Takes up the spare height, so that a short list stays at the top.
  m_column->addStretch(1);

  AppPageScaffold::fill(this, m_container, BiText("User Management", "उपयोगकर्ता"), m_column,
                        {.embedded = m_options.inConsole, .actions = actions});
  // A provider read inside the render may make the value again and report it: renders are queued.
  m_container.listen(usersStreamProvider, this, [this] {
    // Several reports that arrive before the event loop gets to the queued call lead to one
    // render: three in a row set the flag once, and the second and third return here.
    if (m_renderQueued) return;
    m_renderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before rendering, not after it, so that a report made by a provider read
          // inside _render queues another pass instead of being lost.
          m_renderQueued = false;
          _render();
        },
        Qt::QueuedConnection);
  });
  // The first render is made directly, so that the page shows the provider's present state without
  // waiting for a report.
  _render();
}

// Choosing the filter already in use does nothing, so a click on the selected chip does not
// rebuild the list. Only the view changes here; the users are not loaded again.
void UserManagementPage::setFilter(UserListFilter filter) {
  if (m_denied || filter == m_filter) return;
  m_filter = filter;
  _render();
}

// Finds the chip by the object name _render gave it. The denied page has no chip box and gives an
// empty string.
QString UserManagementPage::chipText(UserListFilter filter) const {
  if (!m_chips) return {};
  const QString name =
      filter == UserListFilter::all ? QStringLiteral("chipAll") : QStringLiteral("chipBlocked");
  const auto* chip = m_chips->findChild<ActionButton*>(name);
  return chip ? chip->label() : QString();
}

// Reads the ids back from the "uid" property that _tile sets, in the order the tiles were added.
// The result is empty while the page shows progress, an error or a hint in place of tiles.
QStringList UserManagementPage::shownUids() const {
  QStringList out;
  for (const QWidget* tile : m_tiles) out << tile->property("uid").toString();
  return out;
}

// The pointer holds good only until the next render, which schedules all the tiles for deletion
// and builds new ones, even for users who have not changed.
QWidget* UserManagementPage::tileOf(const QString& uid) const {
  for (QWidget* tile : m_tiles) {
    if (tile->property("uid").toString() == uid) return tile;
  }
  return nullptr;
}

QStringList UserManagementPage::buttonsOf(const QString& uid) const {
  QStringList out;
  if (const QWidget* tile = tileOf(uid)) {
    for (const ActionButton* b : tile->findChildren<ActionButton*>()) out << b->label();
  }
  return out;
}

// Goes through the real button, so an action the rules did not offer for this user cannot be
// started this way. True means only that the button was found and clicked; the action itself may
// still wait for an answer, or be refused.
bool UserManagementPage::trigger(const QString& uid, UserAction action) {
  QWidget* tile = tileOf(uid);
  auto* button = tile ? tile->findChild<ActionButton*>(actionName(action)) : nullptr;
  if (!button) return false;
  button->click();
  return true;
}

// Searches the whole window rather than the page's own children, so a dialog opened from another
// part of the window is found too. The visibility test passes over dialogs that are closed but not
// yet deleted.
AppDialog* UserManagementPage::openDialog() const {
  for (AppDialog* dialog : window()->findChildren<AppDialog*>()) {
    if (dialog->isVisible()) return dialog;
  }
  return nullptr;
}

QString UserManagementPage::emptyText() const {
  return m_emptyText;
}

// Rebuilds the chips and the list from the provider's present state, keeping no widget from the
// previous pass. The actor is read anew each time, so the buttons follow the current role. Each of
// the loading, error and empty states returns early, leaving m_tiles empty.
void UserManagementPage::_render() {
  if (m_denied) return;
  const AppUser actor = m_container.read(currentUserProvider);
  // Without a value the list counts as empty, so the chips read "All (0)" with the progress ring
  // or the error below them.
  const kit::AsyncValue<QList<ManagedUser>> state = m_container.read(usersStreamProvider).state();
  const QList<ManagedUser> listed = state.hasValue()
                                        ? UserManagementRules::listed(actor, *state.value(), m_options.role)
                                        : QList<ManagedUser>{};

  // The chips count the list after the role restriction.
  auto* chipRow = static_cast<QHBoxLayout*>(m_chips->layout());
  // takeAt hands over the layout item but leaves its widget alive, so both have to be disposed of.
  // The widget is hidden at once and deleted later because this render may be running inside the
  // click of one of these very chips: deleting it here would destroy a button whose handler has
  // not returned. The trailing stretch is an item without a widget.
  while (QLayoutItem* item = chipRow->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  auto chip = [this, chipRow](UserListFilter value, const QString& english, const QString& hindi,
                              qsizetype count, const char* name) {
    // The selected chip is a primary button with a check mark, the other a secondary one. The
    // count goes into both languages' texts: 12 listed users give "All (12)".
    const bool selected = m_filter == value;
    const QString counted = QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
    const BiText text(english + counted, hindi + counted);
    auto select = [this, value] { setFilter(value); };
    ActionButton* button = selected
                               ? static_cast<ActionButton*>(new CommonPrimaryButton(
                                     text, select, {.icon = AppIcons::check, .height = kTileButtonHeight}))
                               : new CommonSecondaryButton(text, select, {.height = kTileButtonHeight});
    button->setObjectName(QString::fromLatin1(name));
    chipRow->addWidget(button);
  };
  // Both counts come from the same list, before the chip filter is applied, so switching chips
  // does not change the numbers.
  chip(UserListFilter::all, QStringLiteral("All"), QStringLiteral("सब"), listed.size(), "chipAll");
  chip(UserListFilter::blocked, QStringLiteral("Blocked"), QStringLiteral("बंद"),
       UserManagementRules::blockedCount(listed), "chipBlocked");
  chipRow->addStretch(1);

  // Empties the list in the same way as the chip row. Besides tiles it may hold the progress ring,
  // the error box or a hint from the last pass.
  while (QLayoutItem* item = m_list->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The tiles have just been scheduled for deletion, so their raw pointers have to go before
  // shownIds-style lookups such as tileOf run again.
  m_tiles.clear();
  m_emptyText.clear();

  // Loading and failure are dealt with before the list is looked at, because the choice of hint
  // further down dereferences state.value().
  if (state.isLoading()) {
    m_list->addWidget(centred({new CircularProgress(AppColors::color(AppColors::primary), 36)}));
    return;
  }
  if (state.hasError()) {
    // Logged in each render that finds the provider in error, so one lasting failure may appear
    // more than once.
    AppLogger::warning(QStringLiteral("user list not loaded: ") + state.errorMessage(), kUserManagementTag);
    const BiText text(
        "Could not load the user list right now. This can happen right after login while the "
        "connection finishes setting up.",
        "अभी उपयोगकर्ता सूची लोड नहीं हो सकी। यह login के तुरंत बाद हो सकता है जब connection अभी "
        "तैयार हो रहा हो।");
    // Kept in the language in use, so that emptyText() gives the error message here and the hint
    // in the empty case; it is blank while loading or when tiles are shown.
    m_emptyText = text.text();
    // Retry only invalidates the provider. The page draws the new state when the listener set up
    // in _build hears of it.
    auto* retry = new CommonPrimaryButton(BiText("Retry", "फिर कोशिश करें"),
                                          [this] { m_container.invalidate(usersStreamProvider); },
                                          {.icon = AppIcons::refresh});
    retry->setObjectName(QStringLiteral("retryButton"));
    m_list->addWidget(centred({new AppIconView(AppIcons::cloudOff, {.size = 48, .color = AppColors::secondaryText}),
                               centredText(text, QStringLiteral("userListError")), retry}));
    return;
  }

  const QList<ManagedUser> shown = UserManagementRules::filtered(listed, m_filter);
  // Picks one hint, and the order of the tests matters. An empty list in an offline session comes
  // first, whichever chip is chosen. Next, under "All" with a role restriction, comes the case
  // where accounts arrived but none was listed. Any other empty "All" list suggests a lost
  // connection. What remains is the "Blocked" chip: with 12 users listed and none of them blocked,
  // the hint points back to "All".
  if (shown.isEmpty()) {
    const bool offline = m_container.read(authSessionProvider).state().isOfflineSession;
    BiText text;
    bool cloudOff = false;
    if (listed.isEmpty() && offline) {
      cloudOff = true;
      text = BiText("Not connected to the server yet, so the list is empty. Log out and log in once.",
                    "सर्वर से अभी जुड़ नहीं पाए, इसलिए सूची ख़ाली है। एक बार लॉगआउट करके दोबारा लॉगिन करें।");
    } else if (m_filter == UserListFilter::all && m_options.role && !state.value()->isEmpty()) {
      // The server did answer (other accounts came): there is simply nobody of this role yet.
      const QString english = UserRoleX::label(*m_options.role);
      text = BiText(QStringLiteral("No ") + english + QStringLiteral(" accounts yet."),
                    QStringLiteral("अभी कोई ") + UserRoleX::labelHindi(*m_options.role) + QStringLiteral(" खाता नहीं है।"));
    } else if (m_filter == UserListFilter::all) {
      text = BiText(
          "No users are showing. Usually this means the app is not connected to the server — log "
          "out and log in once.",
          "कोई उपयोगकर्ता नहीं दिख रहा। आमतौर पर इसका मतलब है कि ऐप सर्वर से जुड़ा नहीं — एक बार लॉगआउट "
          "करके दोबारा लॉगिन करें।");
    } else {
      text = BiText(QStringLiteral("Nobody in this list — try \"All\"."),
                    QStringLiteral("इस सूची में कोई नहीं — \"सब\" दबाकर देखें।"));
    }
    m_emptyText = text.text();
    QWidget* hint = centredText(text, QStringLiteral("userListEmpty"));
    m_list->addWidget(cloudOff
                          ? centred({new AppIconView(AppIcons::cloudOff, {.size = 48, .color = AppColors::secondaryText}), hint})
                          : centred({hint}));
    return;
  }
  // The order of the filtered list is the order on screen, and m_tiles is filled alongside it so
  // that shownUids agrees with both.
  for (const ManagedUser& user : shown) {
    QWidget* tile = _tile(user, actor);
    m_tiles << tile;
    m_list->addWidget(tile);
  }
}

QWidget* UserManagementPage::_tile(const ManagedUser& user, const AppUser& actor) {
  auto* card = new AppCard(
      {.padding = {AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m}, .name = QStringLiteral("userTile")});
  // The key by which shownUids and tileOf recognise a tile; without it trigger and buttonsOf would
  // find nothing.
  card->setProperty("uid", user.uid);
  auto* head = new QHBoxLayout;
  head->setSpacing(AppSpace::m);
  head->addWidget(
      new AppText(BiText(UserRoleX::emoji(user.role)), {.role = AppType::title.sized(26), .wrap = false}), 0,
      Qt::AlignTop);
  auto* who = new QVBoxLayout;
  who->setSpacing(AppSpace::xxs);
  who->addWidget(
      new AppText(BiText(user.name), {.role = AppType::bodyLarge.weighted(700), .name = "userName"}));
  who->addWidget(
      new AppText(BiText(user.email),
                  {.role = AppType::caption, .color = AppColors::secondaryText, .name = "userEmail"}));
  head->addLayout(who, 1);
  const auto [badge, tone] = statusBadge(user.status);
  head->addWidget(new AppChip(BiText(badge), {.tone = tone, .name = QStringLiteral("userStatus")}), 0,
                  Qt::AlignTop);
  card->column()->addLayout(head);
  // A login made for a staff record holds no school role: it is listed by the record's kind of work.
  const QString role = user.role == UserRole::publicUser && user.staffType
                           ? StaffTypeX::englishLabel(StaffTypeX::fromName(*user.staffType))
                           : UserRoleX::label(user.role);
  // A public user with a staff type is shown with that type's label, and one without it with the
  // plain role label. The school id is printed as it is stored.
  card->add(
      new AppText(BiText(QStringLiteral("Role: ") + role + QStringLiteral(" · School: ") + user.schoolId),
                  {.role = AppType::caption, .color = AppColors::secondaryText, .name = "userPlace"}));

  // The rules decide per actor and user. With nothing allowed the tile gets no button row at all,
  // rather than an empty one that would add spacing.
  const QList<UserAction> actions = UserManagementRules::actionsFor(actor, user);
  if (!actions.isEmpty()) {
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons, AppSpace::xs, AppSpace::xs);
    flow->setContentsMargins(0, 0, 0, 0);
    QPointer<UserManagementPage> self(this);
    // Each handler keeps its own copy of the user, so an action works on the record as it was when
    // the tile was drawn, even if the list has been rendered again since. The QPointer covers a
    // click handler that outlives the page.
    for (UserAction action : actions) {
      flow->addWidget(actionButton(action, [self, action, user] {
        if (self) self->_act(action, user);
      }));
    }
    card->add(buttons);
  }
  return card;
}

// Approving and assigning a role first need input, so they open a form whose confirm button starts
// the coroutine. The other actions start at once: rejecting, disabling and resetting a password
// ask nothing, while the two deletions ask inside their coroutine.
void UserManagementPage::_act(UserAction action, const ManagedUser& user) {
  const QPointer<UserManagementPage> self(this);
  switch (action) {
    case UserAction::approve: _openApprove(user); break;
    case UserAction::reject: kit::detached(_reject(self, user), kUserManagementTag); break;
    case UserAction::disable: kit::detached(_disable(self, user), kUserManagementTag); break;
    case UserAction::assignRole: _openAssignRole(user); break;
    // The protection test comes before the coroutine, so for a protected account the question is
    // never asked. The remove case below keeps the same order.
    case UserAction::deleteForever:
      if (!_refuseProtected(user)) kit::detached(_deleteForever(self, user), kUserManagementTag);
      break;
    case UserAction::resetPassword: kit::detached(_resetPassword(self, user), kUserManagementTag); break;
    case UserAction::remove:
      if (!_refuseProtected(user)) kit::detached(_delete(self, user), kUserManagementTag);
      break;
  }
}

// True means the action must stop and the user has already been told why, so callers add no
// message of their own. The account is recognised by its email address.
bool UserManagementPage::_refuseProtected(const ManagedUser& user) {
  if (!m_container.read(deploymentSettingsProvider).isProtectedDemoAccount(user.email)) return false;
  _notify(::tr("This demo account is protected (Play review).",
               "यह demo खाता सुरक्षित है (Play Store समीक्षा के लिए)।"),
          AppColors::danger);
  return true;
}

// A duration of 0 or less means the snack bar's default; the clean-up result passes 5000 and stays
// for five seconds.
void UserManagementPage::_notify(const QString& text, QRgb color, int durationMs) {
  AppSnackBar::show(this, text,
                    {.background = AppColors::color(color),
                     .durationMs = durationMs > 0 ? durationMs : SnackBarOptions::kDefaultMs});
}

void UserManagementPage::_openApprove(const ManagedUser& user) {
  const AppUser actor = m_container.read(currentUserProvider);
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::m);
  auto* role = new SelectBox({.label = BiText("Assign Role"), .name = QStringLiteral("approveRole")});
  QList<SelectOption> choices;
  // The option's value is the role's name, which tryFromName turns back into a role on confirming.
  // The label is for reading only and can change without affecting that.
  for (UserRole r : UserManagementRules::approveRoles(actor, user)) {
    choices << SelectOption{UserRoleX::name(r),
                            BiText(UserRoleX::label(r) + QStringLiteral(" / ") + UserRoleX::labelHindi(r))};
  }
  role->setChoices(choices, UserRoleX::name(user.role));
  l->addWidget(role);
  auto* school = new TextField({.label = BiText("School ID (real school)", "स्कूल ID (असली स्कूल)"),
                                .name = QStringLiteral("approveSchool")});
  school->setText(UserManagementRules::initialSchoolText(user));
  auto* schoolHint =
      new AppText(BiText("Create the school first, paste its ID", "पहले स्कूल बनाएँ, उसका ID यहाँ डालें"),
                  {.role = AppType::caption,
                   .color = AppColors::secondaryText,
                   .name = QStringLiteral("approveSchoolHint")});
  auto* ngo = new TextField({.label = BiText("NGO ID", "NGO ID"), .name = QStringLiteral("approveNgo")});
  ngo->setText(UserManagementRules::initialNgoText(user));
  auto* error = new Notice({.tone = NoticeTone::error, .name = QStringLiteral("approveError")});
  l->addWidget(school);
  l->addWidget(schoolHint);
  l->addWidget(ngo);
  l->addWidget(error);
  // With nothing selected, or a value that is no role name, the form behaves as if student were
  // chosen. Both the fields shown and the role sent come from this one lambda, so they cannot
  // disagree.
  auto chosen = [role] {
    return UserRoleX::tryFromName(role->value().value_or(QString())).value_or(UserRole::student);
  };
  // The lambda copies the widget pointers. They stay valid because the connections that use it
  // have the content or the dialog as context and end with it.
  auto showFields = [=] {
    const UserRole r = chosen();
    school->setVisible(UserManagementRules::needsSchool(r));
    schoolHint->setVisible(UserManagementRules::needsSchool(r));
    ngo->setVisible(UserManagementRules::needsNgo(r));
  };
  // Called once by hand, because the signal is connected only afterwards and the preselected role
  // would otherwise leave all the fields visible.
  showFields();
  // A role change shows or hides fields, so the dialog is fitted again. Until the content is
  // placed in a dialog, window() returns the content itself, which must not be resized in the
  // dialog's stead.
  connect(role->comboBox(), &QComboBox::currentIndexChanged, content, [showFields, content] {
    showFields();
    if (QWidget* dialog = content->window(); dialog != content) dialog->adjustSize();
  });

  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText(QStringLiteral("Approve — ") + user.name),
                             .content = content,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("approveCancel")},
                                         {.label = BiText("Approve"),
                                          .tone = DialogTone::success,
                                          .name = QStringLiteral("approveConfirm"),
                                          .closes = false}},
                             .name = QStringLiteral("approve"),
                             .minWidth = 420});
  const QPointer<UserManagementPage> self(this);
  const QPointer<AppDialog> guard(dialog);
  // The index is the position in the buttons list: 0 is Cancel, 1 is Approve. Approve has closes =
  // false, so the dialog stays open for a missing NGO ID or a refusal, and _approve closes it when
  // the call has gone through.
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    if (index != 1 || !self) return;
    const UserRole r = chosen();
    std::optional<QString> ngoId;
    // A blank NGO ID, spaces included, stops here with an error at the field. For a role that
    // needs none, ngoId stays nullopt, so text left in the hidden field is not sent.
    if (UserManagementRules::needsNgo(r)) {
      const QString typed = ngo->text().trimmed();
      if (typed.isEmpty()) {
        ngo->setError(BiText("Enter the NGO ID", "NGO ID लिखें"));
        guard->adjustSize();
        return;
      }
      ngoId = typed;
    }
    ngo->setError(std::nullopt);
    // nullopt means the role takes no school. For a role that does, the trimmed text is passed on
    // as typed, and an empty field arrives as an empty string, not as nullopt.
    const std::optional<QString> schoolId =
        UserManagementRules::needsSchool(r) ? std::optional<QString>(school->text().trimmed()) : std::nullopt;
    error->setMessage(std::nullopt);
    // Keeps a second click from sending the request again while the first one runs. _approve
    // enables the button again only after a failure.
    guard->button(1)->setEnabled(false);
    kit::detached(_approve(self, guard, user, r, ngoId, schoolId), kUserManagementTag);
  });
}

// The parameters are taken by value because they must live in the coroutine's frame: the tile or
// dialog that supplied them may be gone when the service answers.
QCoro::Task<> UserManagementPage::_approve(QPointer<UserManagementPage> page, QPointer<AppDialog> dialog,
                                           ManagedUser user, UserRole role, std::optional<QString> ngoId,
                                           std::optional<QString> schoolId) {
  // The page needs no test yet. A QCoro task runs at once up to its first suspension, and the
  // caller has just checked the pointer.
  const AppUser actor = page->m_container.read(currentUserProvider);
  HierarchicalAdminService& service = page->m_container.read(hierarchicalAdminServiceProvider);
  // The call can end in three ways: an exception fills failure, a false result leads to the
  // unclaimed notice, and true is plain success.
  std::optional<QString> failure;
  bool claimed = true;
  try {
    claimed = co_await service.approveUserWithHierarchy(actor, role, ngoId, schoolId, user);
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  // Both are needed from here on, since a failure is written into the dialog. If the dialog object
  // has gone during the call, nothing is reported.
  if (!page || !dialog) co_return;
  if (failure) {
    if (auto* error = dialog->findChild<Notice*>(QStringLiteral("approveError")))
      error->setMessage(BiText(*failure));
    dialog->button(1)->setEnabled(true);
    // The message makes the dialog taller.
    dialog->adjustSize();
    co_return;
  }
  // Closes the form in the unclaimed case too: only a thrown refusal leaves it open for another
  // try.
  dialog->accept();
  if (!claimed) {
    page->_notify(AdminRefusal::unclaimedText(), AppColors::warning);
    co_return;
  }
  page->_notify(::tr("Approved ✓", "मंज़ूर ✓"), AppColors::success);
}

void UserManagementPage::_openAssignRole(const ManagedUser& user) {
  const AppUser actor = m_container.read(currentUserProvider);
  auto* role =
      new SelectBox({.label = BiText("Assign Role", "भूमिका बदलो"), .name = QStringLiteral("assignRole")});
  QList<SelectOption> choices;
  const QList<UserRole> offered = UserManagementRules::assignRoles(actor);
  for (UserRole r : offered) {
    choices << SelectOption{UserRoleX::name(r),
                            BiText(UserRoleX::emoji(r) + QLatin1Char(' ') + UserRoleX::label(r))};
  }
  // Preselects the user's present role when the actor may assign it, otherwise the first role
  // offered. If only teacher and student were offered, in that order, a principal's dialog would
  // start on teacher. With no roles offered nothing is selected, and Save then does nothing.
  std::optional<QString> start;
  if (offered.contains(user.role)) {
    start = UserRoleX::name(user.role);
  } else if (!offered.isEmpty()) {
    start = UserRoleX::name(offered.first());
  }
  role->setChoices(choices, start);
  AppDialog* dialog =
      AppDialog::open(this, {.title = BiText(QStringLiteral("Assign Role — ") + user.name),
                             .content = role,
                             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("assignCancel")},
                                         {.label = BiText("Save"),
                                          .tone = DialogTone::primary,
                                          .name = QStringLiteral("assignSave"),
                                          .closes = false}},
                             .name = QStringLiteral("assignRole"),
                             .minWidth = 380});
  const QPointer<UserManagementPage> self(this);
  const QPointer<AppDialog> guard(dialog);
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    if (index != 1 || !self) return;
    const std::optional<UserRole> r = UserRoleX::tryFromName(role->value().value_or(QString()));
    if (!r) return;
    // Disabled for the length of the call, as in the approve form; _assignRole enables it again on
    // failure so that another role can be tried.
    guard->button(1)->setEnabled(false);
    kit::detached(_assignRole(self, guard, user, *r), kUserManagementTag);
  });
}

QCoro::Task<> UserManagementPage::_assignRole(QPointer<UserManagementPage> page, QPointer<AppDialog> dialog,
                                              ManagedUser user, UserRole role) {
  const AppUser actor = page->m_container.read(currentUserProvider);
  HierarchicalAdminService& service = page->m_container.read(hierarchicalAdminServiceProvider);
  std::optional<QString> failure;
  bool claimed = true;
  try {
    claimed = co_await service.assignRoleWithHierarchy(actor, role, user);
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  // Unlike in _approve, only the page is required. The refusal goes to the snack bar, so it is
  // still shown when the dialog has gone, and each use of the dialog is tested separately.
  if (!page) co_return;
  if (failure) {
    if (dialog) dialog->button(1)->setEnabled(true);
    page->_notify(*failure, AppColors::danger);
    co_return;
  }
  if (dialog) dialog->accept();
  // A successful change shows no message; the closing dialog is the only sign until the stream
  // brings the new role.
  if (!claimed) page->_notify(AdminRefusal::unclaimedText(), AppColors::warning);
}

// Runs without a question. A refusal thrown by the service, an unclaimed result and success each
// give their own notice, all in the snack bar, as there is no dialog to write into.
QCoro::Task<> UserManagementPage::_reject(QPointer<UserManagementPage> page, ManagedUser user) {
  const AppUser actor = page->m_container.read(currentUserProvider);
  HierarchicalAdminService& service = page->m_container.read(hierarchicalAdminServiceProvider);
  std::optional<QString> failure;
  bool claimed = true;
  try {
    claimed = co_await service.rejectUserWithHierarchy(actor, user);
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  if (!page) co_return;
  if (failure) {
    page->_notify(*failure, AppColors::danger);
  } else if (!claimed) {
    page->_notify(AdminRefusal::unclaimedText(), AppColors::warning);
  } else {
    page->_notify(QStringLiteral("User rejected"), AppColors::inverseSurface);
  }
}

// Follows the same path as _reject, except that success is silent: the changed badge arrives with
// the next report of the stream.
QCoro::Task<> UserManagementPage::_disable(QPointer<UserManagementPage> page, ManagedUser user) {
  const AppUser actor = page->m_container.read(currentUserProvider);
  HierarchicalAdminService& service = page->m_container.read(hierarchicalAdminServiceProvider);
  std::optional<QString> failure;
  bool claimed = true;
  try {
    claimed = co_await service.disableUser(actor, user);
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  if (!page) co_return;
  if (failure) {
    page->_notify(*failure, AppColors::danger);
  } else if (!claimed) {
    page->_notify(AdminRefusal::unclaimedText(), AppColors::warning);
  }
}

// The service answers with an optional text. If there is one, it is shown as it stands; nullopt
// stands for success and gives the "Reset email sent to" line with the user's address.
QCoro::Task<> UserManagementPage::_resetPassword(QPointer<UserManagementPage> page, ManagedUser user) {
  UserManagementService& service = page->m_container.read(userManagementServiceProvider);
  const std::optional<QString> message = co_await service.resetPassword(user.email);
  if (!page) co_return;
  page->_notify(message ? *message : QStringLiteral("Reset email sent to ") + user.email,
                AppColors::inverseSurface);
}

QCoro::Task<> UserManagementPage::_delete(QPointer<UserManagementPage> page, ManagedUser user) {
  AppDialog::Options question{
      .title = BiText("Delete user?", "User हटाएँ?"),
      .body = BiText(user.name + QStringLiteral(" (") + user.email +
                         QStringLiteral(") — login account and profile will be deleted permanently."),
                     user.name + QStringLiteral(" (") + user.email +
                         QStringLiteral(") — login-खाता और profile हमेशा के लिए मिट जाएँगे।")),
      .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("deleteCancel")},
                  {.label = BiText("Delete", "हाँ, हटाएँ"),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("deleteConfirm")}},
      .name = QStringLiteral("deleteUser")};
  // GCC 12 cannot await a call that takes a braced list.
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // An empty optional never equals 1, so closing the question without an answer counts as Cancel.
  // Only index 1, the Delete button, goes on.
  if (!page || answer != 1) co_return;
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  std::optional<QString> failure;
  try {
    // This deletion names the account by email, while _deleteForever names it by uid. Both call a
    // cloud function directly and show its error with describeException, without the prefix cut
    // that failureText makes.
    co_await functions.deleteUserByEmail(user.email);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (failure) {
    page->_notify(*failure, AppColors::danger);
  } else {
    page->_notify(::tr("Deleted ✓", "हटा दिया ✓"), AppColors::inverseSurface);
  }
}

QCoro::Task<> UserManagementPage::_deleteForever(QPointer<UserManagementPage> page, ManagedUser user) {
  AppDialog::Options question{
      .title = BiText("Delete for ever?", "हमेशा के लिए मिटाएँ?"),
      .body = BiText(user.name + QStringLiteral(" (") + user.email +
                         QStringLiteral(") will be removed completely. This cannot be undone."),
                     user.name + QStringLiteral(" (") + user.email +
                         QStringLiteral(") का खाता पूरी तरह हट जाएगा। यह वापस नहीं आएगा।")),
      .buttons = {{.label = BiText("Cancel", "रहने दो"), .name = QStringLiteral("deleteForeverCancel")},
                  {.label = BiText("Delete", "मिटाओ"),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("deleteForeverConfirm")}},
      .name = QStringLiteral("deleteForever")};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // The same test as in _delete: a question left without an answer, or answered with Cancel at
  // index 0, ends here before any function is called.
  if (!page || answer != 1) co_return;
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  std::optional<QString> failure;
  try {
    co_await functions.deleteUserAccount(user.uid);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  if (failure) {
    page->_notify(::tr("Could not delete: ", "नहीं मिटा सका: ") + *failure, AppColors::danger);
  } else {
    page->_notify(::tr("Account deleted ✓", "खाता मिट गया ✓"), AppColors::success);
  }
}

// The checks are made here and not left to the button, because this can also be called directly.
// The role is read at the time of the call, so an actor who has ceased to be super admin since the
// page was built is turned away.
void UserManagementPage::startCleanup() {
  if (m_denied || m_cleaning) return;
  if (m_container.read(currentUserProvider).role != UserRole::superAdmin) return;
  kit::detached(_cleanup(QPointer<UserManagementPage>(this)), kUserManagementTag);
}

// The flag and the two widgets change together: while it is set, startCleanup refuses a new run
// and the ring stands where the button was.
void UserManagementPage::_setCleaning(bool cleaning) {
  m_cleaning = cleaning;
  if (m_cleanupButton) m_cleanupButton->setVisible(!cleaning);
  if (m_cleanupProgress) m_cleanupProgress->setVisible(cleaning);
}

QCoro::Task<> UserManagementPage::_cleanup(QPointer<UserManagementPage> page) {
  AppDialog::Options question{
      .title = BiText("🧹 Cleanup Orphan Users", "अनाथ उपयोगकर्ता हटाएँ"),
      .body = BiText(
          "Every user whose school has been deleted will be permanently removed (login account + "
          "record). This cannot be undone. Continue?",
          "जिन users की स्कूल डिलीट हो चुकी है, वे सभी (principal, teacher, student, parent) हमेशा के लिए हटा "
          "दिए जाएँगे — login account सहित। यह वापस नहीं होगा। जारी रखें?"),
      .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("cleanupCancel")},
                  {.label = BiText("Delete Orphans", "हाँ, हटाएँ"),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("cleanupConfirm")}},
      .name = QStringLiteral("cleanup")};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // m_cleaning is tested again because it is set only after the question is answered. Two
  // questions could be open together, and the second confirmation must not start a second run.
  if (!page || answer != 1 || page->m_cleaning) co_return;
  page->_setCleaning(true);
  kit::ProviderContainer* container = &page->m_container;
  CloudFunctionsService& functions = container->read(cloudFunctionsServiceProvider);
  std::optional<QVariantMap> result;
  QString failure;
  try {
    result = co_await functions.cleanupOrphanUsers();
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // The result is set only if the call returned without throwing, so an empty one means that
  // failure holds the text.
  if (result) {
    // The counts cached for the console include the removed accounts.
    clearSuperAdminAnalyticsCache();
    // Clearing the cache above does not depend on the page, since stale counts would outlast it.
    // Refreshing the providers and showing the notice do need the page.
    if (page) {
      // The removed accounts are still in the loaded list, so the stream is started afresh along
      // with the console's figures.
      container->invalidate(usersStreamProvider);
      container->invalidate(superAdminAnalyticsProvider);
      // A key missing from the answer reads as an invalid variant and so as 0: usersDeleted of 12
      // without schoolsPurged gives "12 users, 0 deleted schools purged".
      const QString users = QString::number(result->value(QStringLiteral("usersDeleted")).toLongLong());
      const QString schools = QString::number(result->value(QStringLiteral("schoolsPurged")).toLongLong());
      page->_notify(::tr(QStringLiteral("Cleanup done — ") + users + QStringLiteral(" users, ") + schools +
                             QStringLiteral(" deleted schools purged"),
                         QStringLiteral("सफाई पूरी — ") + users + QStringLiteral(" users हटाए, ") + schools +
                             QStringLiteral(" डिलीटेड स्कूल साफ़ हुए")),
                    AppColors::success, kCleanupNoticeMs);
    }
  } else if (page) {
    page->_notify(QStringLiteral("Cleanup failed: ") + failure, AppColors::danger);
  }
  // Reached after success and failure alike, so that the ring does not stay and the clean-up can
  // be started again.
  if (page) page->_setCleaning(false);
}

/*
 * Keeps a page of account cards in step with a live feed of one tenant's payment accounts. The
 * constructor builds the views first and then subscribes; from then on each feed goes to _render,
 * which replaces the stored accounts, clears the old cards and picks the message or the list.
 * Schools and NGOs share this path but differ in icons, subtitles, error handling and actions. A
 * delete does not touch the cards itself: it calls the service in a detached coroutine, and the
 * cards change only when a later feed is rendered.
 */
#include "features/payment_config/presentation/payment_accounts_tab.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kAccountsTabTag = QStringLiteral("PaymentAccountsTab");

// The language is chosen when this runs, so text built from it keeps the old language until it is
// built again.
QString accountMethodLabel(PaymentMethodType method) {
  return ::tr(PaymentMethodTypeX::label(method), PaymentMethodTypeX::labelHi(method));
}

}  // namespace

PaymentAccountsTab::PaymentAccountsTab(kit::ProviderContainer& container, PaymentTenantType type, QString tenantId,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_type(type), m_tenantId(std::move(tenantId)) {
  setObjectName(QStringLiteral("paymentAccountsTab"));
  m_views = new QStackedLayout(this);
  const QMargins centred(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl);
  m_states = addPageStates(m_views, QStringLiteral("paymentAccounts"), {.margins = centred});
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("paymentAccountsList")});
  m_listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  m_views->addWidget(column);
  // A school waits on the loading view, in line with the initial "loading" of m_state, until its
  // first feed arrives.
  m_views->setCurrentWidget(m_type == PaymentTenantType::school ? m_states.loading : m_states.messageBox);
  // An NGO skips loading: an empty feed is rendered at once, which sets the state to "empty" and
  // fills the message. This needs m_listBox, m_list and the views to exist already.
  if (m_type == PaymentTenantType::ngo) _render({});

  m_stream = container.read(paymentConfigFirestoreServiceProvider).watchAccounts(m_type, m_tenantId);
  // The callback holds a guarded pointer, so a feed delivered after the tab is destroyed is
  // ignored.
  const QPointer<PaymentAccountsTab> self(this);
  m_subscription = m_stream->listen([self](const PaymentFeed<PaymentAccount>& feed) {
    if (self) self->_render(feed);
  });
}

// Builds three lines, leaving out unset optional parts together with their separators. With a
// contact but no UPI id, the second line is the account number, a dot and the contact. With no
// enabled methods the third line is empty, though its line break remains.
QString PaymentAccountsTab::schoolSubtitle(const PaymentAccount& a) {
  const QString dot = QStringLiteral(" · ");
  QString second = ::tr("A/C", "खाता") + QStringLiteral(": ") + a.maskedAccountNumber();
  if (a.upiId) second += QStringLiteral(" · UPI: ") + *a.upiId;
  if (a.contactNumber) second += dot + *a.contactNumber;
  QStringList methods;
  for (PaymentMethodType m : a.enabledMethods) methods << accountMethodLabel(m);
  return a.bankName + dot + a.ifscCode + u'\n' + second + u'\n' + methods.join(QStringLiteral(", "));
}

// The two lines keep their shape when values are unset: without a category and UPI id, the first
// reads "Account | UPI: —".
QString PaymentAccountsTab::ngoSubtitle(const PaymentAccount& a) {
  const QString category = a.ngoCategory ? NgoAccountCategoryX::label(*a.ngoCategory) : QStringLiteral("Account");
  return category + QStringLiteral(" | UPI: ") + a.upiId.value_or(QStringLiteral("—")) + u'\n' + a.bankName +
         QStringLiteral(" | ") + a.maskedAccountNumber();
}

void PaymentAccountsTab::_render(const PaymentFeed<PaymentAccount>& feed) {
  m_accounts = feed.items;
  LayoutTools::clearLater(m_listBox);
  const bool school = m_type == PaymentTenantType::school;
  // For a school an error wins even when the feed also carries items, so no cards are built. An
  // NGO feed with an error and items goes on to the list.
  if (school && feed.error) {
    m_state = QStringLiteral("error");
    m_states.setMessage(BiText(*feed.error), BiText("Could not load accounts", "खाते लोड नहीं हुए"), AppIcons::cloudOff);
    m_views->setCurrentWidget(m_states.messageBox);
    return;
  }
  if (m_accounts.isEmpty()) {
    // Only an NGO can have an error here, since a school's has already returned. The state then
    // says "error" while the page shows the same setup message as for an empty list.
    m_state = feed.error ? QStringLiteral("error") : QStringLiteral("empty");
    m_states.setMessage(school ? BiText("No payment accounts yet — tap + to add.",
                                        "अभी कोई खाता नहीं — जोड़ने को + दबाएँ।")
                               : BiText("Configure NGO bank accounts:\nGeneral | Education | Scholarship | "
                                        "Environment | CSR",
                                        "NGO बैंक खाते कॉन्फ़िगर करें:\nGeneral | Education | Scholarship | "
                                        "Environment | CSR"));
    m_views->setCurrentWidget(m_states.messageBox);
    return;
  }
  m_state = QStringLiteral("list");
  for (const PaymentAccount& a : m_accounts) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .padding = {AppSpace::m, AppSpace::s, AppSpace::xs, AppSpace::s},
                              .name = QStringLiteral("paymentAccountCard")});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    // The primary mark counts for schools only: a primary school account gets a star, another
    // school account the bank icon, and an NGO account the same icon whether primary or not.
    const AppIcon icon = !school ? AppIcons::volunteerActivism : a.isPrimary ? AppIcons::star : AppIcons::accountBalance;
    const QRgb iconColor = school && a.isPrimary ? AppColors::warning : AppColors::primary;
    row->addWidget(new AppIconView(icon, {.size = 28, .color = iconColor}), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    const QString title = a.accountName + (school && a.isPrimary ? QStringLiteral(" ★") : QString());
    texts->addWidget(new AppText(BiText(title), {.role = AppType::bodyLarge.weighted(700),
                                                 .name = QStringLiteral("paymentAccountTitle")}));
    // Rebuilt on a language switch so the labels of the methods follow it.
    auto* subtitle = new AppText(BiText(school ? schoolSubtitle(a) : ngoSubtitle(a)),
                                 {.role = AppType::caption,
                                  .color = AppColors::secondaryText,
                                  .name = QStringLiteral("paymentAccountSubtitle")});
    if (school) {
      // The handler outlives this loop and the next feed replaces m_accounts, so it needs its own
      // copy of the account. With the label as the connection's context, the handler goes away
      // with the label.
      const PaymentAccount shown = a;
      connect(&AppLocale::hindiListenable(), &AppLocale::changed, subtitle,
              [subtitle, shown] { subtitle->setText(BiText(schoolSubtitle(shown))); });
    }
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (school) {
      const QString id = a.id;
      // Inside the lambda the plain name would mean this local button, so the method is called
      // through this.
      auto* remove = new IconButton(AppIcons::deleteIcon, BiText("Delete", "हटाएँ"), [this, id] { this->remove(id); },
                                    {.color = AppColors::danger,
                                     .iconSize = 22,
                                     .boxSize = 36,
                                     .name = QStringLiteral("paymentAccountDelete")});
      row->addWidget(remove, 0, Qt::AlignVCenter);
    }
    card->column()->addLayout(row);
    m_list->addWidget(card);
  }
  // The column was added last in the constructor and is not kept as a member, so the last index
  // finds it. A view added after it would break this.
  m_views->setCurrentIndex(m_views->count() - 1);
}

QStringList PaymentAccountsTab::cardTitles() const {
  QStringList out;
  // Reads the labels rather than m_accounts. isHidden tests the label's own flag, so a hidden
  // parent page does not by itself exclude a title.
  for (const AppText* t : m_listBox->findChildren<AppText*>(QStringLiteral("paymentAccountTitle"))) {
    if (!t->isHidden()) out << t->text();
  }
  return out;
}

QStringList PaymentAccountsTab::cardSubtitles() const {
  QStringList out;
  for (const AppText* t : m_listBox->findChildren<AppText*>(QStringLiteral("paymentAccountSubtitle"))) {
    if (!t->isHidden()) out << t->text();
  }
  return out;
}

// True means that the delete was started, not that it succeeded. An NGO tab or an id not among the
// current accounts gives false and starts nothing.
bool PaymentAccountsTab::remove(const QString& accountId) {
  if (m_type != PaymentTenantType::school) return false;
  const bool shown = std::any_of(m_accounts.begin(), m_accounts.end(),
                                 [&accountId](const PaymentAccount& a) { return a.id == accountId; });
  if (!shown) return false;
  kit::detached(_runDelete(QPointer<PaymentAccountsTab>(this), accountId), kAccountsTabTag);
  return true;
}

// Static, with its arguments taken by value, because the coroutine may outlive both the tab and
// the clicked card whose id it was given.
QCoro::Task<> PaymentAccountsTab::_runDelete(QPointer<PaymentAccountsTab> tab, QString accountId) {
  if (!tab) co_return;
  PaymentConfigFirestoreService& config = tab->m_container.read(paymentConfigFirestoreServiceProvider);
  // Copied before the wait so that the call does not depend on members of a tab that may be
  // destroyed meanwhile.
  const PaymentTenantType type = tab->m_type;
  const QString tenantId = tab->m_tenantId;
  try {
    co_await config.deleteAccount(type, tenantId, accountId);
  } catch (const std::exception& e) {
    // The list stays as the stream reports it.
    if (tab) AppSnackBar::show(tab, QString::fromUtf8(e.what()), {.background = AppColors::color(AppColors::danger)});
  }
}

/*
 * Runs the canteen screen in one of two modes, picked in the constructor from the user's role: a
 * counter that tops up wallets and sells, or a read-only view of a linked student. A change of
 * student goes through _studentChanged, which drops the old history, then asks for the balance and
 * the new purchases. Store work runs in detached coroutines that hold the page by QPointer and
 * check it before using it after a wait. m_toppingUp and m_selling keep a second top-up or sale
 * from starting, and _setSelling turns them into button states.
 */
#include "features/campus_management/presentation/canteen_management_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/presentation/campus_page_task.h"
#include "kit/async.h"
#include "kit/format.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCanteenPageTag = QStringLiteral("CanteenManagementPage");

QWidget* canteenRow(const QString& name) {
  auto* row = new QWidget;
  row->setObjectName(name);
  return row;
}

// A top-up as a step that gives a value, so that its failure is shown like the other steps'.
QCoro::Task<bool> canteenTopUp(CampusFirestoreService& store, QString schoolId, QString studentId,
                               double amount) {
  co_await store.addWalletBalance(std::move(schoolId), std::move(studentId), amount);
  co_return true;
}

AppText* canteenHeading(const char* text, const QString& name) {
  return new AppText(BiText(text), {.role = AppType::sectionTitle, .name = name});
}

}  // namespace

// The rounding is for display: a top-up of 99.6 goes to the store as 99.6, though the same amount
// reads "₹100" here.
QString CanteenManagementPage::rupees(double amount) {
  return QStringLiteral("₹") + QString::number(kit::roundToInt(amount));
}

QString CanteenManagementPage::balanceText(double balance) {
  return QStringLiteral("Wallet Balance: ") + rupees(balance);
}

QString CanteenManagementPage::dayMonth(const kit::LocalDateTime& time) {
  return QStringLiteral("%1/%2").arg(time.day()).arg(time.month());
}

CanteenManagementPage::CanteenManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("canteenPage"));
  // No selected school becomes an empty ID, which stops the constructor further down.
  m_schoolId = container.read(effectiveSchoolIdProvider).value_or(QString());
  const AppUser user = container.read(currentUserProvider);
  // Set before any widget is built, as studentId and _setSelling choose their branch by it.
  m_counter = CampusFirestoreService::mayRunCanteen(user.role);

  auto* column = new PageColumn(
      {.width = PageColumn::Width::extraWide, .fillHeight = true, .name = QStringLiteral("canteenColumn")});
  m_notice = column->add(new PageMessage(BiText()));
  m_notice->setObjectName(QStringLiteral("canteenNotice"));
  m_notice->hide();
  // One widget holds everything below the notice, so a single hide() leaves the notice alone on
  // the page.
  auto* body = column->add(new QWidget, 1);
  body->setObjectName(QStringLiteral("canteenBody"));
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::m);
  AppPageScaffold::fill(this, container, BiText("Canteen", "कैंटीन"), column);

  // Nothing is asked of the cloud without a school, nor for a parent or student without a linked child.
  if (m_schoolId.isEmpty()) {
    m_notice->setText(BiText("No school selected.", "कोई स्कूल चुना नहीं गया।"));
    m_notice->show();
    body->hide();
    // From here on the page has no fields, balance or history widgets. The getters that read them
    // check for null, and studentId stays empty, so addBalance and buy return at once.
    return;
  }
  // The counter needs no linked student, because staff type the ID.
  if (!m_counter && user.linkedStudentIds.isEmpty()) {
    m_notice->setText(BiText("No student is linked to this account.", "इस खाते से कोई छात्र जुड़ा नहीं है।"));
    m_notice->show();
    body->hide();
    return;
  }

  if (m_counter) {
    _buildCounter(layout);
  } else {
    // first() needs a list that is not empty, which the check above has made sure of.
    m_linkedStudent = user.linkedStudentIds.first();
    m_linked = new SelectBox({.label = BiText("Student ID"),
                              .name = QStringLiteral("canteenLinkedStudent"),
                              .onChanged = [this](const QString& id) {
                                // Stored before the call, because _studentChanged asks studentId,
                                // which returns this member in the linked view.
                                m_linkedStudent = id;
                                _studentChanged();
                              }});
    QList<SelectOption> choices;
    for (const QString& id : user.linkedStudentIds) choices.append({id, BiText(id)});
    m_linked->setChoices(choices, m_linkedStudent);
    layout->addWidget(m_linked, 0, Qt::AlignLeft);
  }

  // Reads ₹0 until the first balance arrives.
  m_balance =
      new AppText(BiText(balanceText(0)), {.role = AppType::title, .name = QStringLiteral("canteenBalance")});
  layout->addWidget(m_balance);

  if (m_counter) {
    layout->addWidget(new AppDivider);
    layout->addWidget(canteenHeading("Menu — pay via Wallet / Student ID / QR / RFID",
                                     QStringLiteral("canteenMenuHeading")));
    m_menuView = canteenRow(QStringLiteral("canteenMenu"));
    m_menuList = new QVBoxLayout(m_menuView);
    m_menuList->setContentsMargins(0, 0, 0, 0);
    m_menuList->setSpacing(AppSpace::xs);
    // Stretch 2 here against 1 for the history shares the spare height two to one.
    layout->addWidget(m_menuView, 2, Qt::AlignTop);
  }

  layout->addWidget(new AppDivider);
  layout->addWidget(canteenHeading("Purchase History", QStringLiteral("canteenHistoryHeading")));
  m_historyMessage = new PageMessage(BiText("No purchases"));
  m_historyMessage->setObjectName(QStringLiteral("canteenHistoryMessage"));
  layout->addWidget(m_historyMessage);
  m_historyView = canteenRow(QStringLiteral("canteenHistory"));
  m_historyList = new QVBoxLayout(m_historyView);
  m_historyList->setContentsMargins(0, 0, 0, 0);
  m_historyList->setSpacing(AppSpace::xxs);
  m_historyView->hide();
  layout->addWidget(m_historyView, 1, Qt::AlignTop);

  if (m_counter) {
    m_menuFeed = container.read(campusFirestoreServiceProvider).watchCanteenMenu(m_schoolId);
    m_menuFeed->listen(this, [this](const CampusFeed<CanteenMenuItem>& feed) {
      // The rows and buy both use positions in m_menu, so the list is replaced and the rows are
      // redrawn in the same step.
      m_menu = feed.items;
      _renderMenu();
    });
    // After the first frame, without waiting: a school with an empty menu gets the starter dishes.
    QTimer::singleShot(
        0, this, [this] { kit::detached(_seed(QPointer<CanteenManagementPage>(this)), kCanteenPageTag); });
  }
  // Comes last because it writes to the balance and history widgets, which have to exist by now.
  // It loads the student the page starts with.
  _studentChanged();
}

void CanteenManagementPage::_buildCounter(QVBoxLayout* column) {
  auto* who = new QHBoxLayout;
  who->setSpacing(AppSpace::m);
  m_student = new TextField({.label = BiText("Student ID"), .name = QStringLiteral("canteenStudentId")});
  m_student->setText(QString::fromLatin1(kDemoStudentId));
  m_name = new TextField({.label = BiText("Name"), .name = QStringLiteral("canteenStudentName")});
  m_name->setText(QString::fromLatin1(kDemoStudentName));
  who->addWidget(m_student, 1);
  who->addWidget(m_name, 1);
  column->addLayout(who);

  auto* topUp = new QHBoxLayout;
  topUp->setSpacing(AppSpace::m);
  m_topUp = new TextField({.label = BiText("Top-up ₹"), .name = QStringLiteral("canteenTopUp")});
  m_topUp->setText(QStringLiteral("100"));
  m_addBalance =
      new CommonPrimaryButton(BiText("Add Balance"), [this] { addBalance(); }, {.icon = AppIcons::add});
  m_addBalance->setObjectName(QStringLiteral("canteenAddBalance"));
  topUp->addWidget(m_topUp, 1);
  topUp->addWidget(m_addBalance, 0, Qt::AlignBottom);
  column->addLayout(topUp);

  // Connected after the field got its starting text. That setText would otherwise call
  // _studentChanged while the balance and history widgets are still null.
  connect(m_student->edit(), &QLineEdit::textChanged, this, [this] { _studentChanged(); });
}

QString CanteenManagementPage::studentId() const {
  // Trimmed, so " s1 " and "s1" mean the same wallet and a field of spaces counts as no ID.
  return m_counter ? (m_student ? m_student->text().trimmed() : QString()) : m_linkedStudent;
}

QString CanteenManagementPage::balanceLine() const {
  return m_balance ? m_balance->text() : QString();
}

IconButton* CanteenManagementPage::cartButton(int index) const {
  // An index outside the rows gives null, also in the linked view, where the list of buttons stays
  // empty.
  return index >= 0 && index < m_cartButtons.size() ? m_cartButtons[index] : nullptr;
}

QString CanteenManagementPage::historyMessage() const {
  return m_historyMessage && m_historyMessage->isVisibleTo(this) ? m_historyMessage->text() : QString();
}

QString CanteenManagementPage::noticeText() const {
  return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

void CanteenManagementPage::_studentChanged() {
  const QString id = studentId();
  // The old subscription and feed go before the list is cleared, so the former student's purchases
  // do not stand under the new ID while its own are loading.
  m_historySub = kit::Subscription();
  m_historyFeed.reset();
  m_purchases.clear();
  m_historyMessage->setText(BiText("No purchases"));
  _renderHistory();
  // Passes the flag as it is; the call is there to set the buttons again, since the ID may have
  // become empty or been filled in.
  _setSelling(m_selling);
  // The store needs an ID for the wallet's document: without one nothing is read and nothing can be sold.
  if (id.isEmpty()) {
    // Makes a read still under way out of date. If read 3 is running, the counter goes to 4, and
    // _readBalance drops its answer instead of writing it over the ₹0 set here.
    ++m_balanceRead;
    m_balance->setText(BiText(balanceText(0)));
    return;
  }
  // In the counter this runs on each edit of the ID field: typing "s12" one character at a time
  // starts three reads, and the last one may set the text.
  _refreshBalance();
  m_historyFeed = m_container.read(campusFirestoreServiceProvider).watchCanteenTransactions(m_schoolId, id);
  // Unlike the menu's listener, this one is given no owner; its subscription is held in
  // m_historySub so that the next change of student can replace it.
  m_historySub = m_historyFeed->listen([this](const CampusFeed<CanteenTransaction>& feed) {
    m_purchases = feed.items;
    // The reason for a failed read is visible when no purchases came with it, as _renderHistory
    // hides this text behind rows.
    m_historyMessage->setText(feed.error ? BiText(*feed.error) : BiText("No purchases"));
    _renderHistory();
  });
}

void CanteenManagementPage::_refreshBalance() {
  const QString id = studentId();
  if (id.isEmpty()) return;
  // The raised number travels with the read, which compares it with m_balanceRead once the answer
  // is there.
  kit::detached(_readBalance(QPointer<CanteenManagementPage>(this), id, ++m_balanceRead), kCanteenPageTag);
}

void CanteenManagementPage::_renderMenu() {
  LayoutTools::clearLater(m_menuView);
  // The pointers belong to the rows just cleared, so they go too; otherwise _setSelling would
  // reach into buttons of the former menu.
  m_cartButtons.clear();
  for (int i = 0; i < m_menu.size(); ++i) {
    const CanteenMenuItem& item = m_menu[i];
    auto* row = canteenRow(QStringLiteral("canteenMenuItem:%1").arg(i));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(AppSpace::s, 0, 0, 0);
    line->setSpacing(AppSpace::m);
    line->addWidget(
        new AppText(BiText(item.name + QStringLiteral(" / ") + item.nameHi),
                    {.role = AppType::bodyLarge, .name = QStringLiteral("canteenMenuName:%1").arg(i)}),
        1);
    line->addWidget(new AppText(
        BiText(rupees(item.price)),
        {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("canteenMenuPrice:%1").arg(i)}));
    // The button remembers a position, not the dish. A new menu rebuilds the rows, and buy checks
    // the range again.
    auto* cart =
        new IconButton(AppIcons::addShoppingCart, BiText("Buy", "खरीदें"), [this, i] { buy(i); },
                       {.color = AppColors::primary, .name = QStringLiteral("canteenBuy:%1").arg(i)});
    line->addWidget(cart);
    m_cartButtons.append(cart);
    m_menuList->addWidget(row);
  }
  // The new buttons need the present state: a menu that arrives in the middle of a sale must not
  // bring back carts that can be pressed.
  _setSelling(m_selling);
}

void CanteenManagementPage::_renderHistory() {
  LayoutTools::clearLater(m_historyView);
  for (int i = 0; i < m_purchases.size(); ++i) {
    const CanteenTransaction& t = m_purchases[i];
    auto* row = canteenRow(QStringLiteral("canteenPurchase:%1").arg(i));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(AppSpace::s, 0, AppSpace::s, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new AppText(
        BiText(t.itemName),
        {.role = AppType::body.weighted(600), .name = QStringLiteral("canteenPurchaseItem:%1").arg(i)}));
    texts->addWidget(new AppText(BiText(dayMonth(t.purchasedAt)),
                                 {.role = AppType::caption,
                                  .color = AppColors::secondaryText,
                                  .name = QStringLiteral("canteenPurchaseDay:%1").arg(i)}));
    line->addLayout(texts, 1);
    line->addWidget(new AppText(
        BiText(rupees(t.amount)),
        {.role = AppType::body.weighted(600), .name = QStringLiteral("canteenPurchaseAmount:%1").arg(i)}));
    m_historyList->addWidget(row);
  }
  // Exactly one of the two is shown, so the text gives way as soon as there is one purchase.
  m_historyMessage->setVisible(m_purchases.isEmpty());
  m_historyView->setVisible(!m_purchases.isEmpty());
}

void CanteenManagementPage::_setSelling(bool selling) {
  // Callers that change something else, such as the ID or m_toppingUp, pass m_selling back to have
  // the buttons worked out again.
  m_selling = selling;
  // The linked view has no buttons, and m_addBalance is null there.
  if (!m_counter) return;
  const bool hasStudent = !studentId().isEmpty();
  // The two actions block themselves and not each other: during a top-up the carts still work, and
  // during a sale so does the top-up.
  m_addBalance->setEnabled(hasStudent && !m_toppingUp);
  for (IconButton* cart : m_cartButtons) cart->setEnabled(hasStudent && !m_selling);
}

void CanteenManagementPage::_fail(const QString& message) {
  AppSnackBar::show(this, message, {.background = AppColors::color(AppColors::danger)});
}

void CanteenManagementPage::addBalance() {
  const QString id = studentId();
  // The method is public, so it repeats the conditions that disable the button. A second call
  // during a top-up does nothing.
  if (!m_counter || id.isEmpty() || m_toppingUp) return;
  bool isNumber = false;
  const double amount = m_topUp->text().trimmed().toDouble(&isNumber);
  // A top-up that adds nothing, or takes money away, is refused before anything is written.
  if (!isNumber || !std::isfinite(amount) || amount <= 0) {
    const BiText refusal("Top-up ₹ must be a number above 0", "टॉप-अप ₹ 0 से अधिक की संख्या होनी चाहिए");
    // The refusal stands at the field and also appears over the page; the field's mark goes when a
    // later amount is accepted.
    m_topUp->setError(refusal);
    _fail(refusal.text());
    return;
  }
  m_topUp->setError(std::nullopt);
  // Raised before the coroutine starts, so the button is already off while the store is being
  // written.
  m_toppingUp = true;
  _setSelling(m_selling);
  kit::detached(_topUp(QPointer<CanteenManagementPage>(this), id, amount), kCanteenPageTag);
}

bool CanteenManagementPage::buy(int index) {
  const QString id = studentId();
  // Checks the index against m_menu before it is used: with three dishes, 0 to 2 pass and 3 is
  // refused.
  if (!m_counter || id.isEmpty() || m_selling || index < 0 || index >= m_menu.size()) return false;
  _setSelling(true);
  // _purchase takes the dish and the student by value, so a new menu or a changed field during the
  // wait does not alter the sale under way.
  kit::detached(_purchase(QPointer<CanteenManagementPage>(this), m_menu[index], id, m_name->text()),
                kCanteenPageTag);
  // True says that the sale was started. Whether the balance covered it is known later, in
  // _purchase.
  return true;
}

QCoro::Task<> CanteenManagementPage::_seed(QPointer<CanteenManagementPage> page) {
  if (!page) co_return;
  // Fetched before the wait; after it the page is not touched, so no second check of the pointer
  // is needed.
  CampusFirestoreService& store = page->m_container.read(campusFirestoreServiceProvider);
  try {
    co_await store.seedCanteenMenu(page->m_schoolId);
  } catch (...) {
    // A menu that could not be seeded stays as it is; the counter still sells what it has.
  }
}

// The ID is a copy in the coroutine's own frame, so the read stays with its student whatever is
// typed meanwhile.
QCoro::Task<> CanteenManagementPage::_readBalance(QPointer<CanteenManagementPage> page, QString studentId,
                                                  int read) {
  if (!page) co_return;
  CampusFirestoreService& store = page->m_container.read(campusFirestoreServiceProvider);
  // Stays 0 when the read throws, and the line then shows ₹0.
  double balance = 0;
  try {
    const StudentCanteenWallet wallet = co_await store.getWallet(page->m_schoolId, studentId);
    balance = wallet.balance;
  } catch (...) {
    // A balance that cannot be read shows as none.
  }
  // A later read (another student typed meanwhile) has the last word.
  if (!page || read != page->m_balanceRead) co_return;
  page->m_balance->setText(BiText(balanceText(balance)));
}

QCoro::Task<> CanteenManagementPage::_topUp(QPointer<CanteenManagementPage> page, QString studentId,
                                            double amount) {
  if (!page) co_return;
  CampusFirestoreService& store = page->m_container.read(campusFirestoreServiceProvider);
  QCoro::Task<bool> work = canteenTopUp(store, page->m_schoolId, studentId, amount);
  // campusPageStep catches the exception and shows its reason, so an empty result here means that
  // the step failed or the page closed.
  const std::optional<bool> done = co_await campusPageStep(page, std::move(work));
  if (!page) co_return;
  // Lowered after success and failure alike; otherwise one failed top-up would leave the button
  // off for good.
  page->m_toppingUp = false;
  page->_setSelling(page->m_selling);
  // Reads the balance of the student selected now, who may be another than the one topped up.
  if (done) page->_refreshBalance();
}

QCoro::Task<> CanteenManagementPage::_purchase(QPointer<CanteenManagementPage> page, CanteenMenuItem item,
                                               QString studentId, QString studentName) {
  if (!page) co_return;
  CampusFirestoreService& store = page->m_container.read(campusFirestoreServiceProvider);
  QCoro::Task<bool> work = store.purchaseCanteenItem(item, page->m_schoolId, studentId, studentName);
  // There are three outcomes: empty when the step failed, false when the balance was too low, true
  // when the item was sold.
  const std::optional<bool> bought = co_await campusPageStep(page, std::move(work));
  if (!page) co_return;
  // Comes before the result is looked at, so that the carts work again after a failed sale too.
  page->_setSelling(false);
  if (!bought) co_return;
  AppSnackBar::show(page, *bought ? QStringLiteral("Purchased!") : QStringLiteral("Insufficient balance"));
  // Also runs after "Insufficient balance", so the line shows the balance as the store has it now.
  page->_refreshBalance();
}

/*
 * Shows a school's cash book: three total tiles, two export buttons and the newest entries, with a
 * dialog to add or edit one. The list is fed by a stream whose deliveries replace the whole feed
 * and redraw it, while the totals come from a separate read that is asked for again after a save
 * or delete. Cloud calls run as detached coroutines that hold the page through a QPointer and
 * check it again after waiting, because the page may be gone by then. Adding, editing and deleting
 * start only after a check of school and session.
 */
#include "features/accounts_finance/presentation/accounts_finance_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/session/staff_session.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/menu_entry.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/stat_tile_row.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <memory>

namespace {

const QString kAccountsPageTag = QStringLiteral("AccountsFinancePage");

// The entry dialog's working values: they start from the entry and become it only on "Save".
struct AccountEntryDraft {
  AccountEntryType type = AccountEntryType::income;
  // Empty means nothing is chosen yet, and "Save" then refuses the entry.
  QString category;
  kit::LocalDateTime date;
};

// Forces plain text, so a description or name that happens to contain markup is shown as it was
// typed.
AppText* accountsPlainText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString accountTypeLabel(AccountEntryType type) {
  return AccountEntryTypeX::englishLabel(type) + QStringLiteral(" / ") + AccountEntryTypeX::hindiLabel(type);
}

QRgb accountInk(AccountEntryType type) {
  return AccountEntryTypeX::isMoneyIn(type) ? AppColors::success : AppColors::danger;
}

// The tile's texts: the description (else the category), the type and category, the date with the
// reference and who saved it, and the rounded amount.
QStringList accountEntryTexts(const AccountEntry& entry) {
  // With reference 12 and the saver "Office" this grows to "5/4/2025 · Ref: 12 · Office"; an
  // absent or empty part leaves no separator behind.
  QString when = AccountsFirestoreService::dateText(entry.entryDate);
  if (entry.referenceNo && !entry.referenceNo->isEmpty())
    when += QStringLiteral(" · Ref: ") + *entry.referenceNo;
  if (entry.enteredBy && !entry.enteredBy->isEmpty()) when += QStringLiteral(" · ") + *entry.enteredBy;
  // _render picks these by position: 0 is the title, 1 and 2 the small lines, 3 the amount.
  // Without a description the category appears both as the title and in the second text.
  return {entry.description.isEmpty() ? entry.category : entry.description,
          accountTypeLabel(entry.type) + QStringLiteral(" · ") + entry.category, when,
          AccountsFinancePage::rupeeText(entry.amount)};
}

// The category's text is both the option's value and its label, so what the box reports is exactly
// what the entry stores.
QList<SelectOption> accountCategoryChoices(AccountEntryType type) {
  QList<SelectOption> choices;
  for (const QString& category : AccountsFinancePage::categoriesOf(type))
    choices << SelectOption{category, category};
  return choices;
}

BiText accountDateLabel(const kit::LocalDateTime& date) {
  const QString shown = QStringLiteral(": ") + AccountsFirestoreService::dateText(date);
  return BiText(QStringLiteral("Date") + shown, QStringLiteral("तिथि") + shown);
}

}  // namespace

AccountsFinancePage::AccountsFinancePage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("accountsFinancePage"));
  const AppUser user = container.read(currentUserProvider);
  // Read once here; the stream, the summary, the exports and the write check all use this id, so
  // it has to be set before any of them is started below.
  m_schoolId = officeSchoolId(container, user);

  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("accountsColumn")});
  QWidget* tiles = column->add(statTileRow({
      {.name = QStringLiteral("accountsIncome"),
       .icon = AppIcons::arrowDownward,
       .value = rupeeText(0),
       .label = BiText("Income", "आय"),
       .accent = AppColors::success,
       .valueInAccent = true},
      {.name = QStringLiteral("accountsExpense"),
       .icon = AppIcons::arrowUpward,
       .value = rupeeText(0),
       .label = BiText("Expense", "व्यय"),
       .accent = AppColors::danger,
       .valueInAccent = true},
      {.name = QStringLiteral("accountsBalance"),
       .icon = AppIcons::wallet,
       .value = rupeeText(0),
       .label = BiText("Balance", "शेष"),
       .accent = AppColors::primary,
       .valueInAccent = true},
  }));
  // The order matters: _runSummary sets the tiles by index as income, expense, balance.
  for (const char* name : {"accountsIncome", "accountsExpense", "accountsBalance"})
    m_tiles << tiles->findChild<BrandStatTile*>(QString::fromLatin1(name));

  auto* exports = column->add(new QWidget);
  exports->setObjectName(QStringLiteral("accountsExports"));
  auto* exportRow = new QHBoxLayout(exports);
  exportRow->setContentsMargins(0, 0, 0, 0);
  exportRow->setSpacing(AppSpace::m);
  // The export coroutines receive this guarded pointer by value, so they can tell after a wait
  // whether the page still exists.
  const QPointer<AccountsFinancePage> self(this);
  m_cashBook = new CommonSecondaryButton(BiText("Cash Book Excel", "कैश बुक Excel"),
                                         [self] { kit::detached(_runCashBook(self), kAccountsPageTag); },
                                         {.icon = AppIcons::tableView});
  m_cashBook->setObjectName(QStringLiteral("accountsCashBook"));
  m_balanceSheet = new CommonSecondaryButton(
      BiText("Balance Sheet PDF", "बैलेंस शीट PDF"),
      [self] { kit::detached(_runBalanceSheet(self), kAccountsPageTag); }, {.icon = AppIcons::pictureAsPdf});
  m_balanceSheet->setObjectName(QStringLiteral("accountsBalanceSheet"));
  exportRow->addWidget(m_cashBook);
  exportRow->addWidget(m_balanceSheet);
  exportRow->addStretch(1);

  column->add(new SectionHeading(BiText("Recent Entries", "हाल की प्रविष्टियाँ")));
  m_listArea = column->add(new QWidget);
  m_listArea->setObjectName(QStringLiteral("accountsEntries"));
  m_listLayout = new QVBoxLayout(m_listArea);
  m_listLayout->setContentsMargins(0, 0, 0, 0);
  m_listLayout->setSpacing(AppSpace::s);
  column->addStretch(1);

  AppPageScaffold::Options frame;
  // Decided once, while the page is built. openEntryDialog checks again at the click, so a session
  // that has ended since then opens nothing.
  if (_canWrite()) {
    m_add = new CommonPrimaryButton(BiText("Add Entry", "प्रविष्टि जोड़ें"),
                                    [this] { openEntryDialog(std::nullopt); }, {.icon = AppIcons::add});
    m_add->setObjectName(QStringLiteral("accountsAdd"));
    frame.floatingActionButton = m_add;
  }
  if (!m_schoolId.isEmpty()) {
    // Comes after the list area and its layout are made, because a delivery calls _render, which
    // needs both.
    m_stream = container.read(accountsFirestoreServiceProvider).watchEntries(m_schoolId);
    m_stream->listen(this, [this](const AccountEntriesFeed& feed) {
      m_feed = feed;
      _render();
    });
  }
  // Draws the state before the first delivery: the request to select a school, or the spinner.
  _render();
  _refreshSummary();
  AppPageScaffold::fill(this, container, BiText("Accounts & Finance", "लेखा एवं वित्त"), column, frame);
}

// Asks the session anew at each call instead of keeping the answer, so the menus, the dialog and
// the delete follow the session as it is at that moment.
bool AccountsFinancePage::_canWrite() const {
  // The profile shown while nobody is signed in is for display only.
  return !m_schoolId.isEmpty() && isStaffSession(m_container.read(authSessionProvider).state());
}

// For display on the page only: 1234.56 shows as "₹1235", while the entry and the totals keep
// their paise.
QString AccountsFinancePage::rupeeText(double rupees) {
  return QStringLiteral("₹") + QString::number(kit::roundToInt(rupees));
}

// Entries store the whole two-language text and the dialog compares it whole, so rewording a
// category here leaves older entries with one that is no longer in the list.
const QStringList& AccountsFinancePage::categoriesOf(AccountEntryType type) {
  static const QStringList kExpense{
      QStringLiteral("Salary / वेतन"),           QStringLiteral("Electricity / बिजली"),
      QStringLiteral("Stationery / स्टेशनरी"),    QStringLiteral("Maintenance / मरम्मत"),
      QStringLiteral("Transport / परिवहन"),     QStringLiteral("Furniture / फर्नीचर"),
      QStringLiteral("Books / पुस्तकें"),           QStringLiteral("Event / कार्यक्रम"),
      QStringLiteral("Other Expense / अन्य व्यय")};
  static const QStringList kMoneyIn{QStringLiteral("Fees / शुल्क"), QStringLiteral("Donation / दान"),
                                    QStringLiteral("Government Grant / सरकारी अनुदान"),
                                    QStringLiteral("Event / कार्यक्रम"),
                                    QStringLiteral("Other Income / अन्य आय")};
  return AccountEntryTypeX::isMoneyIn(type) ? kMoneyIn : kExpense;
}

// Reads the text with a point as the decimal sign, whatever the system's locale; text that is not
// a number gives 0.
double AccountsFinancePage::typedAmount(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // "inf" and "nan" read as numbers, and would turn every total into nonsense.
  if (!ok || !std::isfinite(value)) return 0;
  // Going through paise drops anything finer than a paisa, so the stored amount matches what the
  // totals add up.
  return kit::rupeesOf(kit::paiseOf(value));
}

QStringList AccountsFinancePage::tileValues() const {
  QStringList values;
  // A missing tile gives an empty text instead of being skipped, so the positions stay income,
  // expense, balance.
  for (const BrandStatTile* tile : m_tiles) values << (tile ? tile->value() : QString());
  return values;
}

// Follows the last _render: the ids stand in the order of the cards, and there are none while a
// message or the spinner is shown.
QStringList AccountsFinancePage::shownEntryIds() const {
  QStringList ids;
  for (const auto& [id, texts] : m_shown) ids << id;
  return ids;
}

QStringList AccountsFinancePage::entryTexts(const QString& entryId) const {
  // Gives the texts as they were last drawn, not worked out again from the feed; an id that is not
  // on the page gives an empty list.
  for (const auto& [id, texts] : m_shown) {
    if (id == entryId) return texts;
  }
  return {};
}

// Searches only the entries that _render draws, with the same limit, so an entry further down or
// already gone from the feed cannot be edited or deleted by its id. The result is a copy, because
// the next delivery replaces the feed.
std::optional<AccountEntry> AccountsFinancePage::_listed(const QString& entryId) const {
  if (!m_feed) return std::nullopt;
  const QList<AccountEntry>& entries = m_feed->entries;
  for (qsizetype i = 0; i < entries.size() && i < kListedEntries; ++i) {
    if (entries[i].id == entryId) return entries[i];
  }
  return std::nullopt;
}

void AccountsFinancePage::_showError(const QString& text) {
  AppSnackBar::show(this, text, {.background = AppColors::color(AppColors::danger)});
}

// ---- The totals

void AccountsFinancePage::_refreshSummary() {
  if (m_schoolId.isEmpty()) return;
  // Each request takes the next number. With requests 1 and 2 under way m_summaryRun is 2, so the
  // answer to 1 is dropped whichever of them arrives first.
  kit::detached(_runSummary(QPointer<AccountsFinancePage>(this), ++m_summaryRun), kAccountsPageTag);
}

QCoro::Task<> AccountsFinancePage::_runSummary(QPointer<AccountsFinancePage> page, quint64 run) {
  if (!page) co_return;
  AccountsFirestoreService& service = page->m_container.read(accountsFirestoreServiceProvider);
  FinancialSummary summary;
  try {
    // The school id is read from the page before the wait begins, so nothing touches the page
    // while the read is under way.
    summary = co_await service.getSummary(page->m_schoolId);
  } catch (const std::exception&) {
    // A summary that cannot be read shows as zeros, without a message.
    summary = FinancialSummary{};
  }
  // Only the latest request is shown: an earlier one may answer last.
  if (!page || run != page->m_summaryRun) co_return;
  // Kept for the balance sheet, which also needs the donations and CSR totals that have no tile.
  page->m_summary = summary;
  // Same order as m_tiles. The balance includes donations and CSR, so it need not equal the first
  // tile minus the second: income 1000, expense 400 and donations 300 show 1000, 400 and 900.
  const double shown[] = {summary.income, summary.expense, summary.balance};
  for (qsizetype i = 0; i < page->m_tiles.size(); ++i) {
    if (page->m_tiles[i]) page->m_tiles[i]->setValue(rupeeText(shown[i]));
  }
}

// ---- The list

void AccountsFinancePage::_render() {
  // The list is rebuilt from nothing at each call, and the first state that applies wins: no
  // school, nothing delivered yet, an error, no entries, then the cards. m_shown is emptied along
  // with it, so it never describes cards of an earlier drawing.
  LayoutTools::clearLater(m_listArea);
  m_shown.clear();
  if (m_schoolId.isEmpty()) {
    m_listLayout->addWidget(new PageMessage(BiText("Select a school first", "पहले स्कूल चुनें")));
    return;
  }
  if (!m_feed) {
    auto* spinner = new CircularProgress(AppColors::color(AppColors::primary));
    spinner->setObjectName(QStringLiteral("accountsLoading"));
    m_listLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    return;
  }
  // Tested before the empty list, since a feed that failed may hold no entries and would otherwise
  // pass for an empty cash book.
  if (m_feed->error) {
    auto* failure = new PageMessage(BiText(*m_feed->error), AppColors::danger);
    failure->setObjectName(QStringLiteral("accountsLoadError"));
    m_listLayout->addWidget(failure);
    return;
  }
  if (m_feed->entries.isEmpty()) {
    auto* none = new PageMessage(BiText("No entries yet", "अभी कोई प्रविष्टि नहीं"));
    none->setObjectName(QStringLiteral("accountsNoEntries"));
    m_listLayout->addWidget(none);
    return;
  }
  const bool writable = _canWrite();
  // _listed must use the same limit, or a card's menu could name an entry that it does not find.
  // The feed comes newest first, so the limit leaves out the oldest entries.
  for (qsizetype i = 0; i < m_feed->entries.size() && i < kListedEntries; ++i) {
    const AccountEntry& entry = m_feed->entries[i];
    const QStringList texts = accountEntryTexts(entry);
    const QRgb ink = accountInk(entry.type);
    auto* card = new AppCard({.padding = {AppSpace::m, AppSpace::s, AppSpace::s, AppSpace::s},
                              .name = QStringLiteral("accountsEntry")});
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpace::m);
    layout->addWidget(new AppIconView(AccountEntryTypeX::isMoneyIn(entry.type) ? AppIcons::arrowDownward
                                                                               : AppIcons::arrowUpward,
                                      {.size = 22, .color = ink, .badge = 40}),
                      0, Qt::AlignVCenter);
    auto* lines = new QWidget;
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(AppSpace::xxs);
    linesLayout->addWidget(accountsPlainText(
        texts[0], {.role = AppType::bodyLarge.weighted(600), .name = QStringLiteral("accountsEntryTitle")}));
    linesLayout->addWidget(
        accountsPlainText(texts[1] + u'\n' + texts[2], {.role = AppType::caption,
                                                        .color = AppColors::secondaryText,
                                                        .name = QStringLiteral("accountsEntryLines")}));
    layout->addWidget(lines, 1);
    layout->addWidget(accountsPlainText(texts[3], {.role = AppType::bodyLarge.weighted(700),
                                                   .color = ink,
                                                   .wrap = false,
                                                   .name = QStringLiteral("accountsEntryAmount")}),
                      0, Qt::AlignVCenter);
    if (writable) {
      auto* more = new IconButton(AppIcons::moreVert, BiText("Actions", "कार्य"), {},
                                  {.color = AppColors::secondaryText,
                                   .iconSize = 22,
                                   .boxSize = 36,
                                   .name = QStringLiteral("accountsEntryMenu")});
      // Copied because `entry` refers into m_feed, which a later delivery may replace before the
      // button is clicked.
      const QString id = entry.id;
      connect(more, &QAbstractButton::clicked, this, [this, more, id] {
        // exec waits here until the menu closes, and deliveries may arrive meanwhile. The actions
        // therefore carry only the id, and edit and remove look the entry up again in the feed of
        // that moment.
        QMenu menu(more);
        addMenuEntry(&menu, BiText("Edit", "एडिट"), AppColors::onSurface, [this, id] { edit(id); });
        addMenuEntry(&menu, BiText("Delete", "हटाएँ"), AppColors::danger, [this, id] { remove(id); });
        // Opens the menu with its corner at the button's lower left.
        menu.exec(more->mapToGlobal(QPoint(0, more->height())));
      });
      layout->addWidget(more, 0, Qt::AlignVCenter);
    }
    card->add(row);
    m_listLayout->addWidget(card);
    // Added in the same pass as the card, which keeps m_shown in the order seen on the page.
    m_shown << qMakePair(entry.id, texts);
  }
}

// Gives false, and opens nothing, when the entry is not among those listed or the session may not
// write.
bool AccountsFinancePage::edit(const QString& entryId) {
  const std::optional<AccountEntry> entry = _listed(entryId);
  if (!entry || !_canWrite()) return false;
  openEntryDialog(*entry);
  return true;
}

// True means only that the delete was started; a failure shows up later as a red snack bar. No
// question is asked here first.
bool AccountsFinancePage::remove(const QString& entryId) {
  const std::optional<AccountEntry> entry = _listed(entryId);
  if (!entry || !_canWrite()) return false;
  kit::detached(_runDelete(QPointer<AccountsFinancePage>(this), *entry), kAccountsPageTag);
  return true;
}

// Takes the entry by value, so the coroutine owns its copy and does not depend on a feed that
// changes while it waits.
QCoro::Task<> AccountsFinancePage::_runDelete(QPointer<AccountsFinancePage> page, AccountEntry entry) {
  if (!page) co_return;
  AccountsFirestoreService& service = page->m_container.read(accountsFirestoreServiceProvider);
  std::optional<QString> failure;
  try {
    co_await service.deleteEntry(page->m_schoolId, entry.id);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // If the page closed during the wait there is nobody to tell, whatever the outcome.
  if (!page) co_return;
  if (failure) {
    page->_showError(*failure);
    co_return;
  }
  // The list follows on its own; the totals are read again.
  page->_refreshSummary();
}

// ---- The entry dialog

AppDialog* AccountsFinancePage::openEntryDialog(const std::optional<AccountEntry>& existing) {
  if (!_canWrite()) return nullptr;
  // Shared because the callbacks of the boxes, the date button and "Save" live on after this
  // function returns and must all see the same values.
  auto draft = std::make_shared<AccountEntryDraft>();
  if (existing) {
    draft->type = existing->type;
    draft->category = existing->category;
    draft->date = existing->entryDate;
  } else {
    draft->date = kit::LocalDateTime::now();
  }

  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(AppSpace::s);
  auto* category = new SelectBox({.label = BiText("Category", "श्रेणी"),
                                  .name = QStringLiteral("accountsCategory"),
                                  .onChanged = [draft](const QString& value) { draft->category = value; }});
  // Refills the category box for the draft's type. It runs once at the start and again at each
  // change of type, which is why the category box is created before the type box.
  const auto offerCategories = [category, draft] {
    const QList<SelectOption> choices = accountCategoryChoices(draft->type);
    // A category outside the list shows nothing chosen, and stays the entry's until another is chosen.
    const bool listed = categoriesOf(draft->type).contains(draft->category);
    category->setChoices(choices, listed ? std::optional<QString>(draft->category) : std::nullopt);
  };
  QList<SelectOption> types;
  for (AccountEntryType t : AccountEntryTypeX::all())
    types << SelectOption{AccountEntryTypeX::name(t), accountTypeLabel(t)};
  auto* type = new SelectBox({.label = BiText("Entry Type", "प्रकार"),
                              .name = QStringLiteral("accountsType"),
                              .onChanged = [draft, offerCategories](const QString& value) {
                                draft->type = AccountEntryTypeX::fromName(value);
                                // The choice is dropped even when the new type offers it too:
                                // "Event / कार्यक्रम" is in both lists, yet has to be chosen again
                                // after a switch from expense to income.
                                draft->category.clear();
                                offerCategories();
                              }});
  type->setChoices(types, AccountEntryTypeX::name(draft->type));
  offerCategories();
  auto* description = new TextField({.label = BiText("Description", "विवरण"),
                                     .hint = BiText("e.g. April fees collected", "जैसे अप्रैल शुल्क वसूली"),
                                     .name = QStringLiteral("accountsDescription")});
  auto* amount =
      new TextField({.label = BiText("Amount ₹", "राशि ₹"), .name = QStringLiteral("accountsAmount")});
  // Only a hint to on-screen keyboards; it does not stop other characters, so the text still goes
  // through typedAmount.
  amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* reference = new TextField({.label = BiText("Reference No (optional)", "संदर्भ नंबर (वैकल्पिक)"),
                                   .name = QStringLiteral("accountsReference")});
  if (existing) {
    description->setText(existing->description);
    // Shown in whole rupees, so saving it unchanged stores the rounded amount.
    amount->setText(QString::number(kit::roundToInt(existing->amount)));
    reference->setText(existing->referenceNo.value_or(QString()));
  }
  // The button needs its action now, but the action needs the dialog, which is opened further
  // down. The button therefore calls through this shared slot, which must be filled before the
  // first click because calling an empty std::function throws.
  auto pickDate = std::make_shared<std::function<void()>>();
  auto* date = new AppTextButton(accountDateLabel(draft->date), [pickDate] { (*pickDate)(); },
                                 {.icon = AppIcons::calendarToday});
  date->setObjectName(QStringLiteral("accountsDate"));
  auto* failure = new AppText({}, {.color = AppColors::danger, .name = QStringLiteral("accountsEntryError")});
  failure->setTextFormat(Qt::PlainText);
  failure->hide();
  // The order on screen differs from the order of creation: the type stands first because it
  // decides which categories are offered.
  for (QWidget* w : std::initializer_list<QWidget*>{type, category, description, amount, reference})
    layout->addWidget(w);
  layout->addWidget(date, 0, Qt::AlignLeft);
  layout->addWidget(failure);

  // "Save" must stay the second button: the answer handler tests for index 1, and _runSave uses
  // button(1) for the loading state. With closes = false the dialog stays open, so a refused or
  // failed save keeps what was typed.
  AppDialog* dialog = AppDialog::open(
      this,
      {.title = existing ? BiText("Edit Entry", "प्रविष्टि संपादित करें") : BiText("New Entry", "नई प्रविष्टि"),
       .content = content,
       .buttons = {{.label = BiText("Cancel", "रद्द"), .name = QStringLiteral("accountsEntryCancel")},
                   {.label = BiText("Save", "सेव"),
                    .tone = DialogTone::primary,
                    .name = QStringLiteral("accountsEntrySave"),
                    .closes = false}},
       .name = QStringLiteral("accountsEntry"),
       .minWidth = 480});
  // Guarded, since the dialog can be closed while a date is being picked or a save is under way.
  const QPointer<AppDialog> guard(dialog);
  const QPointer<AppTextButton> dateButton(date);
  *pickDate = [guard, draft, dateButton] {
    if (!guard) return;
    // A date outside the picker's years opens at the nearer end and stays unless a day is picked.
    DatePickerDialog::open(
        guard, {.initial = draft->date.toQDate(), .first = QDate(2020, 1, 1), .last = QDate(2030, 1, 1)},
        [draft, dateButton](QDate picked) {
          // Replaces the whole date and time of the draft. If no day is picked, an edited entry
          // keeps its own and a new one keeps the moment the dialog was opened.
          draft->date = kit::LocalDateTime::fromQDate(picked);
          if (dateButton) dateButton->setLabel(accountDateLabel(draft->date));
        });
  };
  const QPointer<AccountsFinancePage> self(this);
  // An empty id tells _runSave to add a new document instead of updating one.
  const QString entryId = existing ? existing->id : QString();
  connect(dialog, &AppDialog::answered, this,
          [self, guard, draft, description, amount, reference, failure, entryId](int index) {
            // Lets only "Save" through, and ignores a second press while the first is still
            // loading, which would otherwise add the same entry twice.
            if (index != 1 || !self || !guard || guard->button(1)->isLoading()) return;
            const QString typed = amount->text().trimmed();
            // Tests the draft, not the box: an edited entry whose category is outside the list
            // shows nothing chosen but still passes.
            if (draft->category.isEmpty() || typed.isEmpty()) {
              failure->setText(BiText("Select category + enter amount", "श्रेणी चुनें + राशि भरें"));
              failure->show();
              // The line makes the dialog taller.
              guard->adjustSize();
              return;
            }
            failure->hide();
            const QString ref = reference->text().trimmed();
            // The entry carries the name of whoever saves now, so an edit replaces the name of the
            // earlier saver.
            const QString name = self->m_container.read(currentUserProvider).name;
            // Every field is filled, because toFirestore writes them all. A cleared reference
            // becomes absent and is written as null, so the merge in updateEntry overwrites the
            // old one instead of keeping it.
            const AccountEntry entry{
                .id = entryId,
                .schoolId = self->m_schoolId,
                .type = draft->type,
                .category = draft->category,
                .description = description->text().trimmed(),
                .amount = typedAmount(typed),
                .entryDate = draft->date,
                .referenceNo = ref.isEmpty() ? std::nullopt : std::optional<QString>(ref),
                .enteredBy = name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
            kit::detached(_runSave(self, guard, failure, entry), kAccountsPageTag);
          });
  return dialog;
}

// Page, dialog and error line are guarded separately, as each can vanish during the wait. Closing
// the dialog does not cancel the save: once it succeeds, the totals are refreshed and the message
// shown as long as the page exists.
QCoro::Task<> AccountsFinancePage::_runSave(QPointer<AccountsFinancePage> page, QPointer<AppDialog> dialog,
                                            QPointer<AppText> failure, AccountEntry entry) {
  if (!page) co_return;
  AccountsFirestoreService& service = page->m_container.read(accountsFirestoreServiceProvider);
  // Also the lock against a double save, because the answer handler checks isLoading. It is
  // released after the wait on success and failure alike, so a failed save can be tried again.
  if (dialog) dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    if (entry.id.isEmpty()) {
      co_await service.addEntry(entry);
    } else {
      co_await service.updateEntry(entry);
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (dialog) dialog->button(1)->setLoading(false);
  if (error) {
    if (dialog && failure) dialog->showFailure(failure, *error);
    co_return;
  }
  // Closed only now that the write has succeeded; on an error the function has already returned
  // with the dialog open.
  if (dialog) dialog->done(1);
  if (!page) co_return;
  // The stream brings the new entry into the list, but the totals come from a single read and
  // would stay as they were.
  page->_refreshSummary();
  AppSnackBar::show(page, ::tr("Entry saved ✓", "प्रविष्टि सेव ✓"),
                    {.background = AppColors::color(AppColors::success)});
}

// ---- The exports: their failures are shown here, not left to the error guard

QCoro::Task<> AccountsFinancePage::_runCashBook(QPointer<AccountsFinancePage> page) {
  // Without a school the button does nothing.
  if (!page || page->m_schoolId.isEmpty()) co_return;
  AccountsFirestoreService& service = page->m_container.read(accountsFirestoreServiceProvider);
  try {
    // Only the school's id is handed over, so the workbook does not depend on the cards listed
    // here or on their limit.
    co_await service.exportCashBook(page->m_schoolId);
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
}

// Hands over the totals the page already holds instead of reading them again. They are unrounded:
// a tile showing "₹1235" may stand for 1234.56 in the sheet.
QCoro::Task<> AccountsFinancePage::_runBalanceSheet(QPointer<AccountsFinancePage> page) {
  if (!page || page->m_schoolId.isEmpty()) co_return;
  AccountsFirestoreService& service = page->m_container.read(accountsFirestoreServiceProvider);
  // The totals the tiles show: zeros while the first summary is awaited.
  const FinancialSummary summary = page->m_summary;
  // Works on the copy made above, so a refresh that ends while the sheet is being written cannot
  // mix new figures into it.
  try {
    co_await service.exportBalanceSheet(page->m_schoolId, summary);
  } catch (const std::exception& e) {
    if (page) page->_showError(QString::fromUtf8(e.what()));
  }
}

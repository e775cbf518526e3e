/*
 * Turns typed text, or a chosen state, district and tehsil, into a list of school cards, and a tap
 * on a card into the selected school. The drop-downs depend on each other downwards: a choice in
 * one refills the next and empties what follows. _search() picks one of two queries and hands it
 * to _run(), which waits for the answer, stores it or shows the failure, and ends in
 * _setSearching(). That method keeps the busy flag, the button and the list in step. The detached
 * coroutines hold the page through a QPointer, because it can be destroyed while they wait.
 */
#include "features/admin/presentation/super_admin_global_search_page.h"

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_discovery_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kGlobalSearchTag = QStringLiteral("SuperAdminGlobalSearchPage");
constexpr int kDropDownWidth = 220;
constexpr int kDropGap = 12;

// One school found: name, place and UDISE code, with the school icon and a chevron.
AppListTile* resultCard(const School& school, std::function<void()> onTap) {
  const QString place = QStringList{school.state, school.district, school.tehsil}.join(QStringLiteral(" • "));
  return new AppListTile(school.name, std::move(onTap),
                         {.icon = AppIcons::school,
                          .iconSize = 28,
                          .lines = {place, QStringLiteral("UDISE: ") + school.udiseCode},
                          .titleWeight = 700,
                          .name = QStringLiteral("resultCard")});
}

QComboBox* dropDown(const char* name, BiText placeholder) {
  auto* box = createDropDown();
  box->setObjectName(QString::fromLatin1(name));
  box->setPlaceholderText(placeholder.text());
  box->setMinimumHeight(44);
  return box;
}

// Refills a box and leaves nothing chosen. The blocker keeps the refill from running the box's own
// change handler. addItems() on an empty box selects its first item, so the index is put back to
// -1, which shows the placeholder and makes _chosen() answer nullopt. A box without items is
// disabled.
void fill(QComboBox* box, const QStringList& items) {
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEnabled(!items.isEmpty());
}

}  // namespace


SuperAdminGlobalSearchPage::SuperAdminGlobalSearchPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("SuperAdminGlobalSearchPage"));
  auto* column = new PageColumn(
      {.width = PageColumn::Width::full, .spacing = 14, .name = QStringLiteral("searchContent")});
  auto* title =
      column->add(new PageTitle(BiText("Global Search", "वैश्विक खोज"),
                                BiText("State → District → Tehsil → School → Student/Teacher/Parent/Admin",
                                       "राज्य → जिला → तहसील → स्कूल → छात्र/शिक्षक/अभिभावक/एडमिन")));
  title->titleText()->setObjectName(QStringLiteral("searchHeading"));

  auto* query =
      column->add(new TextField({.hint = BiText("Search name, UDISE, school", "नाम, UDISE, स्कूल खोजें"),
                                 .leading = AppIcons::search,
                                 .name = QStringLiteral("searchField")}));
  m_query = query->edit();
  connect(m_query, &QLineEdit::returnPressed, this, [this] { _search(); });

  m_state = dropDown("stateBox", BiText("State", "राज्य"));
  m_district = dropDown("districtBox", BiText("District", "जिला"));
  m_tehsil = dropDown("tehsilBox", BiText("Tehsil", "तहसील"));
  fill(m_state, IndiaLocations::states());
  // The state box starts the chain, so it stays enabled even if fill() was given an empty list.
  m_state->setEnabled(true);
  fill(m_district, {});
  fill(m_tehsil, {});
  // Only the state and the district have a box below them to refill; the tehsil is simply read
  // when a search starts.
  connect(m_state, &QComboBox::currentIndexChanged, this, [this] { _stateChosen(); });
  connect(m_district, &QComboBox::currentIndexChanged, this, [this] { _districtChosen(); });
  // Drop-downs of one width side by side, wrapping to further rows when the page is narrow.
  auto* drops = new QWidget;
  auto* flow = new FlowLayout(drops, kDropGap, kDropGap);
  for (QComboBox* box : {m_state, m_district, m_tehsil}) {
    box->setFixedWidth(kDropDownWidth);
    flow->addWidget(box);
  }
  // Wrapped rows need more height as the width shrinks. Three boxes of 220 with two gaps of 12
  // take 684 px side by side; with less room than that, a box moves to a further row.
  QSizePolicy dropPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  dropPolicy.setHeightForWidth(true);
  drops->setSizePolicy(dropPolicy);
  column->add(drops);

  m_searchButton = new AppButton(BiText("Search", "खोजें"), [this] { _search(); }, {.icon = AppIcons::search});
  m_searchButton->setObjectName(QStringLiteral("searchButton"));
  column->add(m_searchButton, 0, Qt::AlignLeft);

  m_error = column->add(new AppText({}, {.role = AppType::label.weighted(500).textScaleOnly(),
                                         .color = AppColors::danger,
                                         .name = QStringLiteral("searchError")}));
  // Being hidden is also the record that there is no error: errorText() reads it.
  m_error->hide();

  m_resultArea = new QVBoxLayout;
  m_resultArea->setSpacing(AppSpace::s_m);
  column->addLayout(m_resultArea);
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("Global Search", "वैश्विक खोज"), column, {.embedded = true});

  // The boxes hold their placeholders as plain strings, resolved once in dropDown(), so a language
  // change has to set them again. The choices made and the results found are kept.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    m_state->setPlaceholderText(::tr("State", "राज्य"));
    m_district->setPlaceholderText(::tr("District", "जिला"));
    m_tehsil->setPlaceholderText(::tr("Tehsil", "तहसील"));
    _showResults();
  });
  _showResults();
}

// Asks for the whole district and then drops the schools whose tehsil differs, by exact,
// case-sensitive comparison; the order stays that of the service's answer. The strings are taken
// by value so that they live in the coroutine while it waits, but `service` is a reference and
// must outlive the wait.
QCoro::Task<QList<School>> SuperAdminGlobalSearchPage::placeSearch(const SchoolDiscoveryService& service,
                                                                   QString state, QString district,
                                                                   QString tehsil) {
  QList<School> found = co_await service.byDistrict(std::move(state), std::move(district));
  found.removeIf([&tehsil](const School& school) { return school.tehsil != tehsil; });
  co_return found;
}

std::optional<QString> SuperAdminGlobalSearchPage::_chosen(const QComboBox* box) const {
  if (box->currentIndex() < 0) return std::nullopt;
  return box->currentText();
}

// Empties the tehsil box itself, because fill() silences the district box and _districtChosen()
// therefore does not run. Otherwise tehsils of the previous state would remain on offer.
void SuperAdminGlobalSearchPage::_stateChosen() {
  const std::optional<QString> state = _chosen(m_state);
  fill(m_district, state ? IndiaLocationRegistry::districts(*state) : QStringList{});
  fill(m_tehsil, {});
}

// Tehsils are looked up by state and district together, so with either one unchosen the box is
// emptied and disabled.
void SuperAdminGlobalSearchPage::_districtChosen() {
  const std::optional<QString> state = _chosen(m_state);
  const std::optional<QString> district = _chosen(m_district);
  fill(m_tehsil, state && district ? IndiaLocationRegistry::tehsils(*state, *district) : QStringList{});
}

// Hiding the label leaves its old text in place, hence the test. isHidden() reports only the
// label's own explicit state, so the answer is also right while the page itself is not on screen.
QString SuperAdminGlobalSearchPage::errorText() const {
  return m_error->isHidden() ? QString() : m_error->text();
}

// Text of two or more UTF-16 units after trimming wins over the drop-downs: "ab" with a state and
// district chosen searches for the text alone. Shorter text, such as " a ", is ignored and the
// place is used, which needs at least a state and a district; without them nothing happens.
void SuperAdminGlobalSearchPage::_search() {
  const QString text = m_query->text().trimmed();
  const std::optional<QString> state = _chosen(m_state);
  const std::optional<QString> district = _chosen(m_district);
  const std::optional<QString> tehsil = _chosen(m_tehsil);
  if (text.size() < 2 && !(state && district)) return;
  // One search runs at a time, so a slow earlier answer cannot overwrite a later one.
  if (m_searching) return;
  // Must come before the search is started: _run() may finish without ever waiting, and its
  // _setSearching(false) has to be the last word.
  _setSearching(true);
  const SchoolDiscoveryService& service = m_container.read(schoolDiscoveryServiceProvider);
  if (text.size() >= 2) {
    kit::detached(_run(QPointer(this), service.search(text)), kGlobalSearchTag);
  } else if (tehsil) {
    // State and district are known to be set here, since with short text the first check above
    // returns unless both are chosen.
    kit::detached(_run(QPointer(this), placeSearch(service, *state, *district, *tehsil)), kGlobalSearchTag);
  } else {
    // A place without its tehsil leaves the results as they are.
    _setSearching(false);
  }
}

// The common end of both kinds of search. It is static and reaches the page only through the
// QPointer, so nothing in it depends on a living `this`.
QCoro::Task<> SuperAdminGlobalSearchPage::_run(QPointer<SuperAdminGlobalSearchPage> page,
                                               QCoro::Task<QList<School>> search) {
  // Tells a failure from an empty answer: an empty list counts as success and replaces the
  // previous results, while nullopt means the search threw.
  std::optional<QList<School>> found;
  QString failure;
  try {
    found = co_await std::move(search);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
    AppLogger::warning(QStringLiteral("search failed: ") + failure, kGlobalSearchTag);
  }
  // The page may have gone during the wait. A failure has already been logged by then; nothing
  // else is left to do.
  if (!page) co_return;
  if (found) {
    page->m_results = std::move(*found);
    page->m_error->hide();
  } else {
    // The previous results stay; the failure is said in red.
    page->m_error->setText(
        BiText(QStringLiteral("Search failed: ") + failure, QStringLiteral("खोज विफल: ") + failure));
    page->m_error->show();
  }
  // Comes after the results are stored, because it redraws the list from m_results.
  page->_setSearching(false);
}

// Redraws on both edges because the "No results yet" note depends on the flag as well as on the
// results.
void SuperAdminGlobalSearchPage::_setSearching(bool searching) {
  m_searching = searching;
  m_searchButton->setLoading(searching);
  _showResults();
}

// Replaces the whole content on each call. The old widget is deleted only when the event loop gets
// to it, so it is taken out of the layout and hidden first; otherwise it could show together with
// the new one.
void SuperAdminGlobalSearchPage::_showResults() {
  if (m_resultContent) {
    m_resultArea->removeWidget(m_resultContent);
    m_resultContent->hide();
    m_resultContent->deleteLater();
    m_resultContent = nullptr;
  }
  // During a first search the results are still empty but the flag is set, so an empty list stands
  // in place of the note; if the search finds nothing, the note returns. Earlier results stay
  // listed while a new search runs.
  if (m_results.isEmpty() && !m_searching) {
    auto* none =
        new AppText(BiText("No results yet", "कोई परिणाम नहीं"), {.role = AppType::body.textScaleOnly(),
                                                                 .color = AppColors::secondaryText,
                                                                 .name = QStringLiteral("noResults")});
    m_resultContent = none;
  } else {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("resultList"));
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(AppSpace::s_m);
    for (const School& school : m_results) {
      // Each card keeps its own copy of the school, so a tap does not depend on m_results, which a
      // later search replaces.
      l->addWidget(resultCard(school, [this, school] { choose(school); }));
    }
    m_resultContent = list;
  }
  m_resultArea->addWidget(m_resultContent);
}

void SuperAdminGlobalSearchPage::choose(const School& school) {
  kit::detached(_select(QPointer(this), &m_container, school), kGlobalSearchTag);
}

// Takes the school by value, because the caller's reference need not last until the selection is
// done. The container is passed separately so that it is not reached through the page; it must
// outlive this task.
QCoro::Task<> SuperAdminGlobalSearchPage::_select(QPointer<SuperAdminGlobalSearchPage> page,
                                                  kit::ProviderContainer* container, School school) {
  QString failure;
  try {
    co_await container->read(selectedSchoolProvider).select(school);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // The selection itself does not need the page, only the message does, so a page closed meanwhile
  // just means no snack bar.
  if (!page) co_return;
  if (failure.isEmpty()) {
    AppSnackBar::show(page, ::tr("Selected: " + school.name, "स्कूल चुना: " + school.name));
  } else {
    AppSnackBar::show(page, failure, {.background = AppColors::color(AppColors::danger)});
  }
}

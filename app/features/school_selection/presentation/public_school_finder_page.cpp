/*
 * Collects a school name, a state with its district, and block and village text, and turns them
 * into a list of schools that open in the preview page. The inputs other than the name are written
 * into m_state as they change, but nothing is looked up until _search() copies them into the
 * _runSearch() coroutine, which hands its answer to _showResults(). Each search carries a number
 * from m_request, and only an answer with the latest number is shown. _refreshLists() and
 * _refreshResults() bring the dropdowns and the tiles in line with m_state.
 */
#include "features/school_selection/presentation/public_school_finder_page.h"

#include "core/theme/app_tokens.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/screen_target.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_discovery_service.h"
#include "features/school_selection/presentation/school_preview_page.h"
#include "features/school_selection/presentation/widgets/school_list_tile.h"
#include "features/school_selection/presentation/widgets/selection_texts.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kSchoolFinderTag = QStringLiteral("PublicSchoolFinderPage");
const QString kLogin = QStringLiteral("/login");

// Does nothing when no router is found for the page.
void goLogin(QWidget* page) {
  if (kit::AppRouter* router = kit::AppRouter::of(page)) router->go(kLogin);
}

}  // namespace

PublicSchoolFinderPage::PublicSchoolFinderPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("publicSchoolFinderPage"));
  auto* body = new PageColumn({.width = PageColumn::Width::extraWide});
  QWidget* content = body->column();
  const auto field = [content](BiText label, const char* name, std::optional<AppIcon> icon = std::nullopt) {
    return new TextField({.label = std::move(label), .leading = icon, .name = QString::fromLatin1(name)},
                         content);
  };

  auto* name = body->add(field(BiText(QStringLiteral("School Name"), QStringLiteral("स्कूल का नाम")),
                               "nameField", AppIcons::school));
  m_name = name->edit();
  // Enter calls _search() directly, so it can start another search while one runs and the button
  // has no action; the request number sorts out the answers.
  connect(m_name, &QLineEdit::returnPressed, this, [this] { _search(); });

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(AppSpace::l);
  grid->setVerticalSpacing(AppSpace::m);
  m_stateList = new StepDropdown(
      BiText(QStringLiteral("State"), QStringLiteral("राज्य")),
      [this](const QString& value) {
        m_state.state = value;
        // The district belongs to the state chosen before. If it were kept, byDistrict() could be
        // asked for a district of another state.
        m_state.district.reset();
        m_state.blockFilter.clear();
        // m_block is created further down, but before the first _refreshLists(), so it exists by
        // the time a state can be chosen.
        m_block->clear();
        _refreshLists();
      },
      content);
  m_stateList->setObjectName(QStringLiteral("stateList"));
  m_districtList = new StepDropdown(
      BiText(QStringLiteral("District"), QStringLiteral("ज़िला")),
      [this](const QString& value) {
        m_state.district = value;
        _refreshLists();
      },
      content);
  m_districtList->setObjectName(QStringLiteral("districtList"));
  auto* block = field(BiText(QStringLiteral("Block"), QStringLiteral("ब्लॉक")), "blockField");
  m_block = block->edit();
  connect(m_block, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_state.blockFilter = text; });
  auto* village = field(BiText(QStringLiteral("Village"), QStringLiteral("गाँव")), "villageField");
  m_village = village->edit();
  connect(m_village, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_state.villageFilter = text; });
  grid->addWidget(m_stateList, 0, 0);
  grid->addWidget(m_districtList, 0, 1);
  grid->addWidget(block, 1, 0);
  grid->addWidget(village, 1, 1);
  body->addLayout(grid);

  m_searchButton = new CommonPrimaryButton(
      BiText(QStringLiteral("Search"), QStringLiteral("खोजें")), [this] { _search(); },
      {.icon = AppIcons::search}, content);
  m_searchButton->setObjectName(QStringLiteral("searchButton"));
  body->add(m_searchButton, 0, Qt::AlignLeft);

  m_results = new QWidget(content);
  m_results->setObjectName(QStringLiteral("finderResults"));
  auto* results = new QVBoxLayout(m_results);
  results->setContentsMargins(0, AppSpace::s, 0, 0);
  results->setSpacing(AppSpace::s);
  body->add(m_results);
  body->addStretch(1);

  AppPageScaffold::fill(
      this, container, BiText(QStringLiteral("School Finder"), QStringLiteral("स्कूल खोजें")), body,
      {.showDrawer = false,
       .showLogout = false,
       .actions = {AppBarActions::icon(
                       AppIcons::home, [this] { goLogin(this); },
                       BiText(QStringLiteral("Home"), QStringLiteral("होम"))),
                   AppBarActions::text(QStringLiteral("Login"), [this] { goLogin(this); })}});

  // A language change sets the dropdown options anew; with the page as context, the connection
  // ends when the page is destroyed.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) { _refreshLists(); });
  // These calls come last because they use the dropdowns, the button and the result area made
  // above.
  _refreshLists();
  _refreshResults();
}

QList<School> PublicSchoolFinderPage::filterByVillage(QList<School> schools, const QString& filter) {
  if (filter.isEmpty()) return schools;
  const QString needle = filter.toLower();
  // The filter "pur" keeps "Rampur" and "PURNIA" and drops "Kota". Spaces in the filter count as
  // typed.
  schools.removeIf([&needle](const School& s) { return !s.village.toLower().contains(needle); });
  return schools;
}

QList<School> PublicSchoolFinderPage::filterByBlock(QList<School> schools, const QString& filter) {
  // " Sadar " is compared as "sadar", and a filter of spaces alone keeps every school.
  const QString needle = filter.trimmed().toLower();
  if (needle.isEmpty()) return schools;
  schools.removeIf([&needle](const School& s) { return !s.block.toLower().contains(needle); });
  return schools;
}

// Marks the page as searching first, so the button shows it while the former results stay listed.
// The inputs are copied at this moment, so typing during the wait does not affect the running
// search.
void PublicSchoolFinderPage::_search() {
  m_state.searching = true;
  _refreshResults();
  kit::detached(
      _runSearch(QPointer<PublicSchoolFinderPage>(this), m_container.read(schoolDiscoveryServiceProvider),
                 m_name->text().trimmed(), m_state.state, m_state.district, m_state.blockFilter,
                 m_state.villageFilter, ++m_request),
      kSchoolFinderTag);
}

// The inputs come by value because the page may change or be gone during the wait; the service
// comes by reference and must outlive the search.
QCoro::Task<> PublicSchoolFinderPage::_runSearch(QPointer<PublicSchoolFinderPage> page,
                                                 const SchoolDiscoveryService& discovery, QString name,
                                                 std::optional<QString> state,
                                                 std::optional<QString> district, QString block,
                                                 QString village, quint64 request) {
  // Left unset it means that the search failed; an empty list means that it found nothing or had
  // nothing to look for.
  std::optional<QList<School>> found;
  try {
    // "R" with a chosen district lists that district, while "Ra" searches by name and leaves
    // state, district and block aside. size() counts UTF-16 units, so "रा" already has two.
    if (name.size() >= 2) {
      found = co_await discovery.search(name);
    } else if (state && district) {
      // The finder has no tehsil step: the schools of the district, narrowed by the block when one is typed.
      found = co_await discovery.byDistrict(*state, *district);
      *found = filterByBlock(std::move(*found), block);
    } else {
      // The name is too short and the state or district is missing: the service is not asked, and
      // the empty list clears earlier results.
      found = QList<School>{};
    }
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Search failed: ") + QString::fromUtf8(e.what()), kSchoolFinderTag);
  }
  if (!page) co_return;
  page->_showResults(std::move(found), std::move(village), request);
}

void PublicSchoolFinderPage::_showResults(std::optional<QList<School>> found, QString village,
                                          quint64 request) {
  // When search 1 answers after search 2 has started, m_request is 2 and the answer is dropped;
  // the page stays in its searching state until answer 2 arrives.
  if (request != m_request) return;
  if (found) {
    m_state.results = filterByVillage(std::move(*found), village);
  } else {
    // The stored results are left alone, so the former schools stay listed after a failure.
    AppSnackBar::show(this, SelectionTexts::loadFailedMessage());
  }
  m_state.searching = false;
  _refreshResults();
}

void PublicSchoolFinderPage::_refreshLists() {
  m_stateList->setOptions(IndiaLocations::states(), m_state.state);
  // Without a state the district list has no options.
  m_districtList->setOptions(m_state.state ? IndiaLocationRegistry::districts(*m_state.state) : QStringList(),
                             m_state.district);
}

void PublicSchoolFinderPage::_refreshResults() {
  m_searchButton->setLoading(m_state.searching);
  m_searchButton->setAction(m_state.searching ? std::function<void()>() : [this] { _search(); });
  // This method runs at the start and at the end of a search; without the clearing, the tiles
  // would pile up.
  LayoutTools::clearLater(m_results);
  for (const School& school : m_state.results) {
    m_results->layout()->addWidget(new SchoolListTile(
        m_container, school,
        {school.village + QStringLiteral(", ") + school.district,
         QStringLiteral("UDISE: ") + school.udiseCode},
        SchoolListTile::Style{.avatar = false, .nameWeight = 700, .chevron = false},
        [this](const School& s) { _open(s); }, m_results));
  }
}

// The preview is given the finder's own route as the place to go once the school is confirmed.
void PublicSchoolFinderPage::_open(const School& school) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) {
    router->push("/school_preview"_screen,
                 SchoolPreviewPage::navigationObject(school, QStringLiteral("/school_finder")));
  }
}

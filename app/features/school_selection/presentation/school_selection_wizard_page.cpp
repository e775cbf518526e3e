/*
 * Builds the page that finds a school by text search or by four dependent location dropdowns. User
 * actions change m_state and then call a _refresh method, which redraws its section from that
 * state. The two queries run as detached coroutines that hold the page weakly and hand their
 * result to _showSearch() or _showPlaces(). A query carries a request number, and an answer whose
 * number is no longer the current one is dropped. A tapped result opens the preview with the
 * return location, while the continue card goes straight to that location.
 */
#include "features/school_selection/presentation/school_selection_wizard_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/signed_in_home.h"
#include "core/routing/route_guard.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_discovery_service.h"
#include "core/school_context/domain/school_context_guard.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/ui/ui_scale.h"
#include "core/logging/app_logger.h"
#include "core/routing/presentation/screen_target.h"
#include "features/school_selection/presentation/school_preview_page.h"
#include "features/school_selection/presentation/widgets/school_list_tile.h"
#include "features/school_selection/presentation/widgets/selection_texts.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/text_field.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString kSchoolWizardTag = QStringLiteral("SchoolSelectionWizardPage");

// Both result lists build their tiles here, so they look the same. A school with code 123 in
// village Rampur shows "UDISE: 123" and "Rampur" below its name.
SchoolListTile* wizardTile(kit::ProviderContainer& container, const School& school, QWidget* parent,
                           std::function<void(const School&)> onTap) {
  return new SchoolListTile(container, school, {QStringLiteral("UDISE: ") + school.udiseCode, school.village},
                            SchoolListTile::Style{}, std::move(onTap), parent);
}

}  // namespace

// Creates the widgets first, then registers the listeners and runs the refreshes, which use those
// widgets. A new section must therefore be built above the refresh calls at the end.
SchoolSelectionWizardPage::SchoolSelectionWizardPage(kit::ProviderContainer& container, QString returnLocation,
                                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_returnLocation(std::move(returnLocation)) {
  setObjectName(QStringLiteral("schoolSelectionWizardPage"));
  auto* body = new PageColumn({.width = PageColumn::Width::extraWide});
  QWidget* content = body->column();

  // A school already chosen on this device: continue without choosing again.
  auto* continueCard = new AppCard({.padding = {}, .name = QStringLiteral("continueCard")}, content);
  m_continueCard = continueCard;
  {
    auto* row = new QHBoxLayout;
    continueCard->column()->addLayout(row);
    row->setContentsMargins(AppSpace::l, AppSpace::s_m, AppSpace::s, AppSpace::s_m);
    row->setSpacing(AppSpace::l);
    row->addWidget(
        new AppIconView(AppIcons::checkCircle, {.grow = 4, .color = AppColors::success}, m_continueCard), 0,
        Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    m_continueName = new BrandText(
        QString(),
        [](const QWidget* w) {
          return AppFonts::font(w, AppTypeRole{16, 700});
        },
        AppColors::color(AppColors::onSurface), 2, 0, m_continueCard);
    m_continuePlace = new BrandText(
        QString(),
        [](const QWidget* w) {
          return AppFonts::font(w, AppTypeRole{13, 400});
        },
        AppColors::color(AppColors::secondaryText), 1, 0, m_continueCard);
    texts->addWidget(m_continueName);
    texts->addWidget(m_continuePlace);
    row->addLayout(texts, 1);
    auto* go = new AppTextButton(
        BiText(QStringLiteral("Continue"), QStringLiteral("जारी रखें")), [this] { _continue(); },
        {.icon = AppIcons::arrowForward}, m_continueCard);
    go->setObjectName(QStringLiteral("continueButton"));
    row->addWidget(go, 0, Qt::AlignVCenter);
  }
  body->add(m_continueCard);

  body->add(new SectionHeading(BiText(QStringLiteral("Search"), QStringLiteral("खोजें")), content));
  {
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    auto* search = new TextField({.hint = BiText(QStringLiteral("School Name, Village, UDISE, School ID")),
                                  .leading = AppIcons::search,
                                  .name = QStringLiteral("searchField")},
                                 content);
    m_searchField = search->edit();
    // Enter stays active while a search runs, unlike the button, so a second search can start
    // before the first has answered. The request number in _showSearch() sorts that out.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { _search(); });
    row->addWidget(search, 1);
    m_searchButton = new CommonPrimaryButton(
        BiText(QStringLiteral("Search"), QStringLiteral("खोजें")), [this] { _search(); },
        {.icon = AppIcons::search}, content);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    row->addWidget(m_searchButton, 0, Qt::AlignVCenter);
    body->addLayout(row);
  }
  m_searchResults = new QWidget(content);
  m_searchResults->setObjectName(QStringLiteral("searchResults"));
  auto* results = new QVBoxLayout(m_searchResults);
  results->setContentsMargins(0, 0, 0, 0);
  results->setSpacing(AppSpace::s);
  body->add(m_searchResults);

  body->add(
      new SectionHeading(BiText(QStringLiteral("Select by Location"), QStringLiteral("स्थान से चुनें")), content));
  {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(AppSpace::l);
    grid->setVerticalSpacing(AppSpace::m);
    // The order of labels, names and m_steps is the step index: 0 state, 1 district, 2 tehsil, 3
    // block. _chooseStep() and the step accessors rely on the same order.
    const BiText labels[4] = {
        BiText(QStringLiteral("State"), QStringLiteral("1. राज्य")),
        BiText(QStringLiteral("District"), QStringLiteral("2. ज़िला")),
        BiText(QStringLiteral("Tehsil"), QStringLiteral("3. तहसील")),
        BiText(QStringLiteral("Block"), QStringLiteral("4. ब्लॉक")),
    };
    const char* names[4] = {"stateStep", "districtStep", "tehsilStep", "blockStep"};
    for (int i = 0; i < 4; ++i) {
      // The index is captured by value, as the callback runs after the loop has ended.
      m_steps[i] = new StepDropdown(
          labels[i], [this, i](const QString& value) { _chooseStep(i, value); }, content);
      m_steps[i]->setObjectName(QLatin1String(names[i]));
      grid->addWidget(m_steps[i], i / 2, i % 2);
    }
    body->addLayout(grid);
  }

  body->add(new SectionHeading(BiText(QStringLiteral("Schools"), QStringLiteral("5. स्कूल")), content));
  m_places = new QWidget(content);
  m_places->setObjectName(QStringLiteral("placeResults"));
  m_placeViews = new QStackedLayout(m_places);
  const PageStates states = addPageStates(m_placeViews, QStringLiteral("places"), {.margins = QMargins()});
  m_placesLoading = states.loading;
  m_placesMessage = states.message;
  m_placesMessageBox = states.messageBox;
  // Made without a parent, since adding it to the stacked layout below gives it to m_places, which
  // then owns it.
  m_placeList = new QWidget;
  auto* places = new QVBoxLayout(m_placeList);
  places->setContentsMargins(0, 0, 0, 0);
  places->setSpacing(AppSpace::s);
  m_placeViews->addWidget(m_placeList);
  body->add(m_places);
  body->addStretch(1);

  AppPageScaffold::fill(this, container, BiText(QStringLiteral("Select School"), QStringLiteral("स्कूल चुनें")), body,
                        {.showDrawer = false,
                         .showLogout = false,
                         .actions = {AppBarActions::icon(
                             AppIcons::home, [this] { _goHome(); },
                             BiText(QStringLiteral("Home / Dashboard"), QStringLiteral("होम / डैशबोर्ड")))}});

  // Covers a change of the stored school while the page is open; the direct _refreshContinue()
  // call below covers the value held at construction.
  m_container.listen(selectedSchoolProvider, this, [this] { _refreshContinue(); });
  // "Main District" follows the language.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) { _refreshSteps(); });
  _refreshContinue();
  _refreshSearch();
  _refreshSteps();
  _refreshPlaces();
}

SchoolSelectionWizardPage* SchoolSelectionWizardPage::fromRoute(kit::ProviderContainer& container,
                                                                const kit::RouterState& state) {
  return new SchoolSelectionWizardPage(container, SchoolContextGuard::returnLocation(state));
}

void SchoolSelectionWizardPage::_search() {
  // Spaces around the term don't count: " a " is one character and returns here, "ab" goes on. A
  // short term leaves the earlier results and a running search as they are.
  const QString term = m_searchField->text().trimmed();
  if (term.size() < 2) return;
  // Set before the query starts, so that an answer arriving at once still has the last word and
  // clears the flag.
  m_state.searching = true;
  _refreshSearch();
  kit::detached(_runSearch(QPointer<SchoolSelectionWizardPage>(this),
                           m_container.read(schoolDiscoveryServiceProvider), term, ++m_searchRequest),
                kSchoolWizardTag);
}

// Static, with the page passed as a QPointer, because the page can be closed while the query is
// awaited; the pointer is then null and the result is discarded. The term is taken by value so
// that it lives in the coroutine; the service is a reference and must outlive the query.
QCoro::Task<> SchoolSelectionWizardPage::_runSearch(QPointer<SchoolSelectionWizardPage> page,
                                                    const SchoolDiscoveryService& discovery, QString term,
                                                    quint64 request) {
  // Stays empty on failure, which _showSearch() tells apart from a search that succeeded with an
  // empty list.
  std::optional<QList<School>> found;
  try {
    found = co_await discovery.search(term);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Search failed: ") + QString::fromUtf8(e.what()), kSchoolWizardTag);
  }
  if (!page) co_return;
  page->_showSearch(std::move(found), request);
}

// Example: search 1 is still running when search 2 starts. Answer 1 finds m_searchRequest at 2 and
// returns without touching the searching flag, so the button keeps loading until answer 2 arrives.
void SchoolSelectionWizardPage::_showSearch(std::optional<QList<School>> found, quint64 request) {
  // A newer search owns the page's results.
  if (request != m_searchRequest) return;
  // A failed search keeps the earlier results on screen and adds a message; an empty success
  // replaces them.
  if (found) {
    m_state.searchResults = *found;
  } else {
    AppSnackBar::show(this, SelectionTexts::loadFailedMessage());
  }
  m_state.searching = false;
  _refreshSearch();
}

// The check also protects the dereferences below, as this method is public and can be called
// before the steps are complete.
void SchoolSelectionWizardPage::_loadSchools() {
  if (!m_state.state || !m_state.district || !m_state.tehsil || !m_state.block) return;
  m_state.loadingPlaces = true;
  _refreshPlaces();
  kit::detached(
      _runPlaces(QPointer<SchoolSelectionWizardPage>(this), m_container.read(schoolDiscoveryServiceProvider),
                 *m_state.state, *m_state.district, *m_state.tehsil, *m_state.block, ++m_placeRequest),
      kSchoolWizardTag);
}

// The four names are copies, so a step changed during the wait can't alter the query already under
// way.
QCoro::Task<> SchoolSelectionWizardPage::_runPlaces(QPointer<SchoolSelectionWizardPage> page,
                                                    const SchoolDiscoveryService& discovery, QString state,
                                                    QString district, QString tehsil, QString block,
                                                    quint64 request) {
  std::optional<QList<School>> found;
  try {
    found = co_await discovery.byLocation(state, district, tehsil, block);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Place query failed: ") + QString::fromUtf8(e.what()),
                       kSchoolWizardTag);
  }
  if (!page) co_return;
  page->_showPlaces(std::move(found), request);
}

// Has its own counter, separate from the one of _showSearch(), so a text search does not make a
// place query out of date, or the other way round.
void SchoolSelectionWizardPage::_showPlaces(std::optional<QList<School>> found, quint64 request) {
  // A step changed meanwhile: the answer belongs to another place.
  if (request != m_placeRequest) return;
  if (found) {
    m_state.placeResults = *found;
  } else {
    AppSnackBar::show(this, SelectionTexts::loadFailedMessage());
  }
  // Cleared before the refresh, because _refreshPlaces() shows the loading page for as long as the
  // flag is set.
  m_state.loadingPlaces = false;
  _refreshPlaces();
}

// `step` must be 0 to 3, as it indexes the array unchecked. Choosing a district (1) stores it,
// keeps the state and resets tehsil and block, because those belonged to the former district. The
// new value isn't compared with the old one, so choosing the same one again also resets them.
void SchoolSelectionWizardPage::_chooseStep(int step, const QString& value) {
  std::optional<QString>* steps[4] = {&m_state.state, &m_state.district, &m_state.tehsil, &m_state.block};
  *steps[step] = value;
  for (int later = step + 1; later < 4; ++later) steps[later]->reset();
  m_state.placeResults.clear();
  // An answer still on its way is for the old place.
  ++m_placeRequest;
  // _showPlaces() returns early for the outdated answer and won't clear the flag, so it is cleared
  // here; otherwise the loading page could stay.
  m_state.loadingPlaces = false;
  _refreshSteps();
  _refreshPlaces();
  // The block completes the location. The load comes after the refreshes and switches the section
  // to its loading page itself.
  if (step == 3) _loadSchools();
}

// Hands the return location on to the preview. Does nothing when no router is found for the page.
void SchoolSelectionWizardPage::_pickSchool(const School& school) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) {
    router->push("/school_preview"_screen,
                 SchoolPreviewPage::navigationObject(school, m_returnLocation));
  }
}

void SchoolSelectionWizardPage::_goHome() {
  goToSignedInHome(this, m_container, {.signedOut = QStringLiteral("/login")});
}

void SchoolSelectionWizardPage::_continue() {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->go(m_returnLocation);
}

// value() gives a pointer to an optional, hence the double dereference. hasValue() is tested
// first, so the pointer is read only when there is a value; without a value or a school the card
// is hidden.
void SchoolSelectionWizardPage::_refreshContinue() {
  const auto& value = m_container.read(selectedSchoolProvider).state();
  const bool selected = value.hasValue() && value.value()->has_value();
  if (selected) {
    const School& school = **value.value();
    m_continueName->setText(school.name);
    m_continuePlace->setText(school.village + QStringLiteral(", ") + school.block);
  }
  m_continueCard->setVisible(selected);
}

// The button loses its action while searching, so a click can't start a second query. The tiles
// are still drawn from the state, so earlier results stay visible until the answer comes.
void SchoolSelectionWizardPage::_refreshSearch() {
  m_searchButton->setLoading(m_state.searching);
  m_searchButton->setAction(m_state.searching ? std::function<void()>() : [this] { _search(); });
  LayoutTools::clearLater(m_searchResults);
  if (m_state.searchResults.isEmpty()) {
    m_searchResults->hide();
    return;
  }
  QLayout* layout = m_searchResults->layout();
  for (const School& school : m_state.searchResults) {
    layout->addWidget(wizardTile(m_container, school, m_searchResults, [this](const School& s) { _pickSchool(s); }));
  }
  auto* divider = new QFrame(m_searchResults);
  divider->setFrameShape(QFrame::HLine);
  layout->addWidget(divider);
  m_searchResults->show();
}

// The three later lists depend on the choices before them, and && stops before an unset optional
// is dereferenced. With just a state chosen, districts are listed while tehsil and block get empty
// lists.
void SchoolSelectionWizardPage::_refreshSteps() {
  const State& s = m_state;
  stateStep()->setOptions(IndiaLocations::states(), s.state);
  districtStep()->setOptions(s.state ? IndiaLocationRegistry::districts(*s.state) : QStringList(),
                             s.district);
  tehsilStep()->setOptions(
      s.state && s.district ? IndiaLocationRegistry::tehsils(*s.state, *s.district) : QStringList(),
      s.tehsil);
  blockStep()->setOptions(s.state && s.district && s.tehsil
                              ? IndiaLocations::blocks(*s.state, *s.district, *s.tehsil)
                              : QStringList(),
                          s.block);
}

// Checks loading first, then an empty result, then the list. The order matters: after a step
// change placeResults is empty while the query runs, and without the first check the section would
// already say that there are no schools.
void SchoolSelectionWizardPage::_refreshPlaces() {
  LayoutTools::clearLater(m_placeList);
  // Before the last step is chosen the section holds nothing.
  m_places->setVisible(m_state.loadingPlaces || m_state.block.has_value());
  if (m_state.loadingPlaces) {
    m_placeViews->setCurrentWidget(m_placesLoading);
    return;
  }
  if (m_state.placeResults.isEmpty()) {
    m_placesMessage->setText(
        BiText(QStringLiteral("No schools in this block"), QStringLiteral("इस ब्लॉक में कोई स्कूल नहीं मिला")));
    m_placeViews->setCurrentWidget(m_placesMessageBox);
    return;
  }
  QLayout* layout = m_placeList->layout();
  for (const School& school : m_state.placeResults) {
    layout->addWidget(wizardTile(m_container, school, m_placeList, [this](const School& s) { _pickSchool(s); }));
  }
  m_placeViews->setCurrentWidget(m_placeList);
}

/*
 * Shows the schools the user may see as cards or a table under a filter bar, and runs view, edit,
 * status and delete actions on them. Changes to the school stream, the shared filter, the user or
 * the language queue a render, which narrows the list by access, then by filter, and builds its
 * content anew. The filter controls write to the shared filter, whose listener brings the controls
 * back in line. Status changes and deletions run as detached coroutines that check the role again
 * and hold the page through a guarded pointer, because it may close while they wait.
 */
#include "core/routing/presentation/screen_target.h"
#include "features/schools/presentation/school_management_page.h"

#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/data/india_locations.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/admin/presentation/super_admin_analytics_provider.h"
#include "features/school_selection/presentation/widgets/school_logo.h"
#include "features/schools/domain/school_access.h"
#include "features/schools/presentation/widgets/keep_open_filter.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "kit/stream_notifier.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/tappable_card.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/icon_button.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

const QString kSchoolListTag = QStringLiteral("SchoolManagementPage");
// The pickers' "All" entries; no state, district or status is named so.
const QString kAllChoice = QStringLiteral("*");
constexpr int kCardLogoSize = 48;
constexpr int kRowLogoSize = 32;

// The non-deleted schools by name, live, from first use for the application's lifetime.
const kit::Provider<kit::AsyncNotifier<QList<School>>> schoolsStreamProvider{
    "_schoolsProvider", [](kit::Ref& ref) {
      using Schools = QList<School>;
      return kit::asyncNotifierOfStream<Schools, SchoolListFeed>(
          ref, [&ref] { return ref.read(schoolFirestoreServiceProvider).watchAllSchools(); },
          [](const SchoolListFeed& feed) {
            // An error in the feed wins over its schools, so the page then shows the message and
            // not a list that may be out of date.
            return feed.error ? kit::AsyncValue<Schools>::error(*feed.error)
                              : kit::AsyncValue<Schools>::data(feed.schools);
          });
    }};

// Shared by the app bar action and the button of the empty list, so both read the same.
BiText addSchoolText() {
  return BiText(QStringLiteral("Add School"), QStringLiteral("स्कूल जोड़ें"));
}

// Used for the card's single button and for the table's row actions. The card menu's button passes
// an empty action and connects the click itself, because it needs the button's position to place
// the menu.
IconButton* schoolIconButton(AppIcon icon, const QString& tooltip, std::function<void()> action,
                                   QRgb color = AppColors::primary) {
  return new IconButton(icon, tooltip, std::move(action),
                              {.color = color, .iconSize = 22, .boxSize = 36});
}

// Cells stay on one line, so long values widen the grid and make the table scroll sideways instead
// of growing its rows. The one text serves both languages.
AppText* cellText(const QString& text, AppTypeRole role = AppType::body, QRgb color = AppColors::onSurface) {
  return new AppText(BiText(text), {.role = role, .color = color, .wrap = false});
}

// The spinner and the messages sit well inside the page's edges.
QWidget* pageCentredBox(QWidget* content) {
  return LayoutTools::centredBox(content, QMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl));
}

}  // namespace

// The role is checked once, here, and the result holds for the page's lifetime. A denied page gets
// no filter bar, no views and no listeners, which is why the methods that touch those test
// m_denied or the pointers first.
SchoolManagementPage::SchoolManagementPage(kit::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)) {
  setObjectName(QStringLiteral("schoolManagementPage"));
  const AppUser user = m_container.read(currentUserProvider);
  m_denied = !SchoolAccess::mayOpen(user.role);
  if (m_denied) {
    _buildDenied();
  } else {
    _build();
  }
}

// Fills the scaffold with the message alone and leaves the list's members unset. The school stream
// is not read on this path, so a denied user does not start it.
void SchoolManagementPage::_buildDenied() {
  auto* message = new PageMessage(BiText(QStringLiteral("Permission denied"), QStringLiteral("अनुमति नहीं")));
  message->setObjectName(QStringLiteral("permissionDenied"));
  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("School Management"), QStringLiteral("स्कूल प्रबंधन")),
                        pageCentredBox(message), {.embedded = m_options.inConsole});
}

// Widgets come first, then the listeners, then the first sync and render. The order matters
// because the sync writes to the filter controls and the render switches the views, so both must
// exist by then.
void SchoolManagementPage::_build() {
  kit::ProviderContainer& container = m_container;
  const AppUser user = container.read(currentUserProvider);
  QList<QWidget*> actions;
  // The app bar offers the action to a super admin on the standalone page. Inside the console it
  // is left out, though an empty list still offers its own add button there.
  if (user.role == UserRole::superAdmin && !m_options.inConsole) {
    auto* add = AppBarActions::icon(
        AppIcons::add, [this] { _open("/schools/add"_screen); }, addSchoolText());
    add->setObjectName(QStringLiteral("addSchoolAction"));
    m_addButton = add;
    actions << add;
  }

  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  // The spinner and the messages sit well inside the page's edges.
  const PageStates states = addPageStates(
      m_views, QStringLiteral("schools"), {.margins = QMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl)});
  m_loading = states.loading;
  m_message = states.message;
  m_messageBox = states.messageBox;

  auto* column =
      new PageColumn({.width = PageColumn::Width::full, .name = QStringLiteral("schoolList")});
  column->add(_buildFilterBar());
  m_count = column->add(new AppText(
      BiText(),
      {.role = AppType::label, .color = AppColors::secondaryText, .name = QStringLiteral("schoolCount")}));
  // The holder stays for the page's lifetime and renders swap the content inside it. The filter
  // bar is therefore not rebuilt, and the search box keeps its focus and cursor while the list
  // changes.
  m_listHolder = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listHolder);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::m);
  column->addStretch(1);
  // This becomes index 2 of the stack, after the spinner and the message box. _render() and
  // countText() use that number, so a page added before this one would break both.
  m_views->addWidget(column);

  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("School Management"), QStringLiteral("स्कूल प्रबंधन")), body,
                        {.embedded = m_options.inConsole, .actions = actions});

  container.listen(schoolsStreamProvider, this, [this] { _queueRender(); });
  // The filter lives outside the page and may be changed elsewhere, so the controls are brought in
  // line before the list is queued.
  container.listen(schoolListFilterProvider, this, [this] {
    _syncFilterBar();
    _queueRender();
  });
  container.listen(currentUserProvider, this, [this] { _queueRender(); });
  // The menu texts and tooltips are taken when the entries are made.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _queueRender(); });
  // The first pass runs directly rather than through the queue, so the page already shows its
  // spinner, message or list when the constructor returns.
  _syncFilterBar();
  _render();
}

// Makes the search box and the three pickers without giving the pickers any choices.
// _syncFilterBar() fills them, so it has to run once before the bar is of use.
QWidget* SchoolManagementPage::_buildFilterBar() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("schoolFilterBar"));
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);

  m_search = new TextField(
      {.hint = BiText(QStringLiteral("Search name, UDISE, district, principal..."), QStringLiteral("खोजें")),
       .leading = AppIcons::search,
       .name = QStringLiteral("schoolSearch")},
      bar);
  QToolButton* clear =
      m_search->addTrailingButton(AppIcons::close, BiText(QStringLiteral("Clear"), QStringLiteral("साफ़ करें")));
  clear->setObjectName(QStringLiteral("schoolSearchClear"));
  // The kept filter's query shows in the box, so nothing narrows the list unseen.
  m_search->setText(m_container.read(schoolListFilterProvider).state().query);
  // The text was set before the signal below is connected, so the first visibility of the clear
  // button has to be set by hand.
  clear->setVisible(!m_search->text().isEmpty());
  // Runs for typing, for the clear button and for text set by _syncFilterBar(). In the last case
  // the query already equals the text, and the comparison ends the round trip there.
  connect(m_search->edit(), &QLineEdit::textChanged, this, [this, clear](const QString& text) {
    clear->setVisible(!text.isEmpty());
    const SchoolListFilter current = m_container.read(schoolListFilterProvider).state();
    if (current.query != text) _setFilter(current.copyWith({.query = text}));
  });
  // Emptying the box is enough: textChanged then hides this button and writes the empty query to
  // the filter.
  connect(clear, &QToolButton::clicked, this, [this] { m_search->setText(QString()); });
  column->addWidget(m_search);

  auto* pickers = new QHBoxLayout;
  pickers->setSpacing(AppSpace::m);
  // The picker labels and their "All" entries read in English in both languages.
  m_stateBox = new SelectBox(
      {.label = BiText(QStringLiteral("State")),
       .name = QStringLiteral("stateFilter"),
       .onChanged =
           [this](const QString& value) {
             const SchoolListFilter f = m_container.read(schoolListFilterProvider).state();
             if (value == kAllChoice) {
               // Choosing "All" for the state drops the district as well, since a district has no
               // meaning without its state. The query and the status are carried over.
               _setFilter(SchoolListFilter{f.query, std::nullopt, std::nullopt, f.status});
             } else {
               // A district belongs to the state it was picked under, so a new state clears it.
               // With state A and district B chosen, picking state C gives C with all its
               // districts.
               _setFilter(f.copyWith({.state = value, .clearDistrict = true}));
             }
           }},
      bar);
  m_districtBox = new SelectBox({.label = BiText(QStringLiteral("District")),
                                 .name = QStringLiteral("districtFilter"),
                                 .onChanged =
                                     [this](const QString& value) {
                                       const SchoolListFilter f =
                                           m_container.read(schoolListFilterProvider).state();
                                       // The state is left as it is in both cases, so going back
                                       // to "All" here still lists the schools of the chosen
                                       // state.
                                       _setFilter(value == kAllChoice ? f.copyWith({.clearDistrict = true})
                                                                      : f.copyWith({.district = value}));
                                     }},
                                bar);
  m_statusBox = new SelectBox(
      {.label = BiText(QStringLiteral("Status")),
       .name = QStringLiteral("statusFilter"),
       .onChanged =
           [this](const QString& value) {
             const SchoolListFilter f = m_container.read(schoolListFilterProvider).state();
             // The picker's values are the names written by SchoolStatusX::name() in
             // _syncFilterBar(), and fromString() turns them back. Both sides must keep using the
             // same names.
             _setFilter(value == kAllChoice ? f.copyWith({.clearStatus = true})
                                            : f.copyWith({.status = SchoolStatusX::fromString(value)}));
           }},
      bar);
  pickers->addWidget(m_stateBox, 1);
  pickers->addWidget(m_districtBox, 1);
  pickers->addWidget(m_statusBox, 1);
  column->addLayout(pickers);
  return bar;
}

// An equal filter is not written again. That spares a needless render and keeps controls and
// filter from setting each other off in turn.
void SchoolManagementPage::_setFilter(const SchoolListFilter& filter) {
  auto& holder = m_container.read(schoolListFilterProvider);
  if (holder.state() == filter) return;
  holder.setState(filter);
}

// Copies the filter into the controls, at build time and after each change of the filter. A
// missing state, district or status is shown as the "All" entry, since the pickers work with plain
// strings.
void SchoolManagementPage::_syncFilterBar() {
  if (m_denied) return;
  const SchoolListFilter f = m_container.read(schoolListFilterProvider).state();
  // Setting the text of a line edit moves its cursor to the end. While the user types, the filter
  // already holds the same text, so the box is left alone and editing in the middle of a word
  // works.
  if (m_search->text() != f.query) m_search->setText(f.query);

  QList<SelectOption> states{{kAllChoice, BiText(QStringLiteral("All States"))}};
  for (const QString& s : IndiaLocations::states()) states << SelectOption{s, BiText(s)};
  m_stateBox->setChoices(states, f.state.value_or(kAllChoice));

  QList<SelectOption> districts{{kAllChoice, BiText(QStringLiteral("All Districts"))}};
  // Districts are looked up for the chosen state alone. Without a state the picker holds just its
  // "All" entry and is disabled below.
  if (f.state) {
    for (const QString& d : IndiaLocationRegistry::districts(*f.state))
      districts << SelectOption{d, BiText(d)};
  }
  m_districtBox->setChoices(districts, f.district.value_or(kAllChoice));
  m_districtBox->setEnabled(f.state.has_value());

  const QList<SelectOption> statuses{
      {kAllChoice, BiText(QStringLiteral("All"))},
      {SchoolStatusX::name(SchoolStatus::active), BiText(QStringLiteral("Active / सक्रिय"))},
      {SchoolStatusX::name(SchoolStatus::inactive), BiText(QStringLiteral("Inactive / निष्क्रिय"))}};
  m_statusBox->setChoices(statuses, f.status ? SchoolStatusX::name(*f.status) : kAllChoice);
}

// Several changes before the event loop runs again lead to one render. For example, a filter
// change and a new school list arriving together set the flag once, and the second call returns at
// once.
void SchoolManagementPage::_queueRender() {
  if (m_renderQueued) return;
  m_renderQueued = true;
  // A provider read inside the render may make the value again and report it: renders are queued.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before rendering, not after, so that a change reported during the render queues
        // another one instead of being swallowed.
        m_renderQueued = false;
        _render();
      },
      Qt::QueuedConnection);
}

// Access is checked before the filter is applied, so the count and the rows stand for schools this
// user may see. The user is read on each call, so a changed account takes effect at the next
// render.
QList<School> SchoolManagementPage::_visibleSchools(const QList<School>& all) const {
  const AppUser user = m_container.read(currentUserProvider);
  QList<School> out;
  for (const School& s : all) {
    if (SchoolAccess::maySee(user, s.id, s.ngoId)) out << s;
  }
  return m_container.read(schoolListFilterProvider).state().apply(out);
}

// Measures the whole window and not the page, so an embedded page changes layout at the same
// window width as a standalone one. A width equal to kTableMinWidth already counts as wide.
bool SchoolManagementPage::_wide() const {
  const QWidget* w = window();
  return (w ? w->width() : width()) >= kTableMinWidth;
}

// Shows one of the three views, and for the list throws away the old content and builds the new.
// Loading and error return early, because the value is dereferenced further down and exists just
// when neither holds.
void SchoolManagementPage::_render() {
  if (m_denied) return;
  kit::ProviderContainer& container = m_container;
  const kit::AsyncValue<QList<School>>& state = container.read(schoolsStreamProvider).state();
  if (state.isLoading()) {
    m_views->setCurrentWidget(m_loading);
    return;
  }
  if (state.hasError()) {
    m_message->setText(BiText(QStringLiteral("Error: ") + state.errorMessage()));
    m_views->setCurrentWidget(m_messageBox);
    return;
  }
  m_views->setCurrentIndex(2);
  const bool superAdmin = container.read(currentUserProvider).role == UserRole::superAdmin;
  const QList<School> schools = _visibleSchools(*state.value());
  // Kept so that trigger() can find the full school for an id with the same data the widgets were
  // built from.
  m_lastSchools = schools;
  const QString n = QString::number(schools.size());
  m_count->setText(BiText(n + QStringLiteral(" schools"), n + QStringLiteral(" स्कूल")));

  // The entries point at widgets of the old content, which is about to go, so they are dropped
  // before it is.
  m_entries.clear();
  m_shownIds.clear();
  if (m_listContent) {
    m_list->removeWidget(m_listContent);
    // The content leaves the layout now but is destroyed later by the event loop, so none of its
    // widgets is deleted inside this call.
    m_listContent->deleteLater();
    m_listContent = nullptr;
  }
  // Stays false for an empty list, which looks the same at either width. resizeEvent() tells that
  // case by the empty m_shownIds.
  m_table = false;
  if (schools.isEmpty()) {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noSchools"));
    auto* l = new QVBoxLayout(empty);
    l->setContentsMargins(0, AppSpace::xxxl, 0, AppSpace::xxxl);
    l->setSpacing(AppSpace::l);
    auto* text =
        new PageMessage(BiText(QStringLiteral("No schools found"), QStringLiteral("कोई स्कूल नहीं मिला")));
    text->setObjectName(QStringLiteral("noSchoolsText"));
    l->addWidget(text, 0, Qt::AlignHCenter);
    if (superAdmin) {
      auto* add = new CommonPrimaryButton(addSchoolText(), [this] { _open("/schools/add"_screen); },
                                          {.icon = AppIcons::add});
      add->setObjectName(QStringLiteral("emptyAddSchool"));
      l->addWidget(add, 0, Qt::AlignHCenter);
    }
    m_listContent = empty;
  } else {
    m_table = _wide();
    // The layout is decided here and remembered in m_table, which resizeEvent() compares with the
    // window's new width to see whether the choice still fits.
    m_listContent = m_table ? _table(schools, superAdmin) : _cards(schools, superAdmin);
    for (const School& s : schools) m_shownIds << s.id;
  }
  m_list->addWidget(m_listContent);
}

// Texts for the card menu, also stored in the card's entry for actionsOf() and trigger(). Without
// super admin rights the list holds just the view action. The toggle is named after what it will
// do: an active school offers "Deactivate", one in another status "Activate".
QList<std::pair<SchoolManagementPage::SchoolAction, QString>> SchoolManagementPage::_menuEntries(
    const School& school, bool superAdmin) const {
  if (!superAdmin) return {{SchoolAction::view, ::tr("View", "विवरण")}};
  const bool active = school.status == SchoolStatus::active;
  return {
      {SchoolAction::view, ::tr("👁 View", "विवरण")},
      {SchoolAction::edit, ::tr("✏ Edit", "संपादित")},
      {SchoolAction::toggleStatus, active ? ::tr("🔒 Deactivate", "निष्क्रिय") : ::tr("✅ Activate", "सक्रिय")},
      {SchoolAction::remove, ::tr("🗑 Delete", "हटाएँ")}};
}

// Builds one tappable card per school and appends a matching entry to m_entries, which _render()
// has emptied beforehand. Tapping the card opens the school, as the view action does.
QWidget* SchoolManagementPage::_cards(const QList<School>& schools, bool superAdmin) {
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("schoolCards"));
  auto* l = new QVBoxLayout(list);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::s);
  for (const School& school : schools) {
    // A copy for the tap handler, which runs long after the loop's reference to the school has
    // ended.
    const QString id = school.id;
    auto* card = new TappableCard([this, id] { _open("/schools/:id"_screen.filled({{QStringLiteral("id"), id}})); },
                                        {.padding = {AppSpace::m, AppSpace::m, AppSpace::s, AppSpace::m},
                                         .name = QStringLiteral("schoolCard_") + id});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    row->addWidget(new SchoolLogo(m_container, school.logoUrl, kCardLogoSize, kCardLogoSize / 2.0), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(new AppText(BiText(school.name), {.role = AppType::bodyLarge.weighted(700)}));
    const auto line = [](BiText text) {
      return new AppText(std::move(text), {.role = AppType::caption, .color = AppColors::secondaryText});
    };
    const QString dot = QStringLiteral(" • ");
    texts->addWidget(line(QStringLiteral("UDISE: ") + school.udiseCode));
    texts->addWidget(line(school.state + dot + school.district + dot + school.tehsil));
    texts->addWidget(
        line(QStringLiteral("Principal: ") + school.principalName + dot + school.principalMobile));
    // The word "Status: " stays English; the status follows the language.
    texts->addWidget(line(BiText(QStringLiteral("Status: ") + SchoolStatusX::label(school.status),
                                 QStringLiteral("Status: ") + SchoolStatusX::labelHi(school.status))));
    row->addLayout(texts, 1);

    // The entry takes the same texts as the menu, so the offered actions can be read and triggered
    // without opening it.
    Entry entry{id, card, _menuEntries(school, superAdmin)};
    if (superAdmin) {
      auto* more = schoolIconButton(AppIcons::menu, ::tr("Actions", "कार्य"), {}, AppColors::secondaryText);
      more->setObjectName(QStringLiteral("schoolMenu"));
      // The school is captured by value because the list passed to this method is gone when the
      // click comes. The menu is built at the click and opens at the button's lower left corner.
      connect(more, &QAbstractButton::clicked, this, [this, more, school] {
        QMenu menu(more);
        for (const auto& [action, text] : _menuEntries(school, true)) {
          const SchoolAction chosen = action;
          // The action fires during exec() below, when the loop and its temporary list of entries
          // have ended, so the school and the action are both held by value.
          menu.addAction(text, this, [this, school, chosen] { _run(school, chosen); });
        }
        menu.exec(more->mapToGlobal(QPoint(0, more->height())));
      });
      row->addWidget(more, 0, Qt::AlignTop);
    } else {
      auto* eye = schoolIconButton(AppIcons::visibility, ::tr("View", "विवरण"),
                                   [this, school] { _run(school, SchoolAction::view); });
      eye->setObjectName(QStringLiteral("schoolView"));
      row->addWidget(eye, 0, Qt::AlignTop);
    }
    card->column()->addLayout(row);
    l->addWidget(card);
    m_entries << entry;
  }
  return list;
}

// Lays the schools out in a grid with the headers in row 0 and two grid rows per school, a divider
// and then the data. Like _cards(), it adds one entry per school.
QWidget* SchoolManagementPage::_table(const QList<School>& schools, bool superAdmin) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                            .name = QStringLiteral("schoolTable")});
  auto* grid = new QWidget;
  auto* g = new QGridLayout(grid);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(AppSpace::l);
  g->setVerticalSpacing(AppSpace::xs);
  const QStringList headers{"Logo",   "School Name", "UDISE",  "State",  "District",
                            "Tehsil", "Principal",   "Mobile", "Status", "Actions"};
  for (int c = 0; c < headers.size(); ++c) {
    g->addWidget(cellText(headers.at(c), AppType::label.weighted(700), AppColors::secondaryText), 0, c);
  }
  // Spare width goes to the school name, so the other columns stay close to the size of their
  // content.
  g->setColumnStretch(1, 1);
  int row = 1;
  for (const School& school : schools) {
    // The counter moves past the divider here and past the data row at the loop's end. The first
    // school gets its divider in row 1 and its data in row 2, the second has rows 3 and 4.
    g->addWidget(new AppDivider(AppColors::outlineVariant), row++, 0, 1, static_cast<int>(headers.size()));
    auto* logo = new SchoolLogo(m_container, school.logoUrl, kRowLogoSize, kRowLogoSize / 2.0);
    // A grid row has no widget of its own, so the logo stands for it: it carries the row's name
    // and is what entryOf() returns for a table.
    logo->setObjectName(QStringLiteral("schoolRow_") + school.id);
    g->addWidget(logo, row, 0);
    // These eight values must follow the order of the headers. They land in columns 1 to 8,
    // between the logo in column 0 and the actions in column 9.
    const QStringList cells{
        school.name,   school.udiseCode,     school.state,           school.district,
        school.tehsil, school.principalName, school.principalMobile, SchoolStatusX::label(school.status)};
    for (int c = 0; c < cells.size(); ++c) {
      g->addWidget(cellText(cells.at(c), c == 0 ? AppType::body.weighted(600) : AppType::body), row, c + 1);
    }
    auto* actions = new QWidget;
    auto* a = new QHBoxLayout(actions);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(0);
    // The actions start empty and are filled along with the buttons below, so the entry offers
    // just what the row shows. Its texts are the tooltips, without the symbols of the card menu.
    Entry entry{school.id, logo, {}};
    const bool active = school.status == SchoolStatus::active;
    struct Button {
      SchoolAction action;
      AppIcon icon;
      QString tooltip;
      QRgb color;
    };
    QList<Button> buttons{
        {SchoolAction::view, AppIcons::visibility, ::tr("View", "विवरण"), AppColors::primary}};
    if (superAdmin) {
      buttons << Button{SchoolAction::edit, AppIcons::edit, ::tr("Edit", "संपादित"), AppColors::primary}
              << Button{SchoolAction::toggleStatus, active ? AppIcons::lock : AppIcons::lockReset,
                        active ? ::tr("Deactivate", "निष्क्रिय") : ::tr("Activate", "सक्रिय"),
                        AppColors::warning}
              << Button{SchoolAction::remove, AppIcons::deleteIcon, ::tr("Delete", "हटाएँ"),
                        AppColors::danger};
    }
    for (const Button& b : buttons) {
      const SchoolAction action = b.action;
      a->addWidget(schoolIconButton(
          b.icon, b.tooltip, [this, school, action] { _run(school, action); }, b.color));
      entry.actions << std::pair{b.action, b.tooltip};
    }
    g->addWidget(actions, row, static_cast<int>(headers.size()) - 1);
    ++row;
    m_entries << entry;
  }

  // Wider than the window, the table scrolls sideways; the page scrolls it up and down.
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("schoolTableScroll"));
  area->setFrameShape(QFrame::NoFrame);
  // Lets the grid fill the card when there is room. When the card is narrower than the grid's
  // minimum width, the grid keeps that width and the horizontal bar appears.
  area->setWidgetResizable(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The rows stand on the card's white, not on a scroll area's page grey.
  QPalette white = area->palette();
  white.setColor(QPalette::Window, AppColors::color(AppColors::surface));
  area->setPalette(white);
  area->viewport()->setAutoFillBackground(false);
  grid->setAutoFillBackground(false);
  area->setWidget(grid);
  // The area is as tall as all rows together plus one scroll bar, so hiding the vertical bar cuts
  // nothing off and a visible horizontal bar does not cover the last row.
  area->setFixedHeight(grid->sizeHint().height() + area->horizontalScrollBar()->sizeHint().height());
  card->add(area);
  return card;
}

// Gives the card, or in a table the logo, of a school in the current list, and null for an id that
// is not shown. The next render replaces these widgets, so the pointer should not be kept.
QWidget* SchoolManagementPage::entryOf(const QString& schoolId) const {
  for (const Entry& e : m_entries) {
    if (e.schoolId == schoolId) return e.widget;
  }
  return nullptr;
}

// The texts depend on the layout: menu entries for cards, tooltips for the table. An id that is
// not in the list gives an empty result.
QStringList SchoolManagementPage::actionsOf(const QString& schoolId) const {
  QStringList out;
  for (const Entry& e : m_entries) {
    if (e.schoolId != schoolId) continue;
    for (const auto& [action, text] : e.actions) out << text;
  }
  return out;
}

// Runs an action just as its button would, provided the current list offers it. An edit asked for
// by a user who is offered only the view returns false. True means that the action was started,
// not that a status change or deletion has finished.
bool SchoolManagementPage::trigger(const QString& schoolId, SchoolAction action) {
  for (const Entry& e : m_entries) {
    if (e.schoolId != schoolId) continue;
    for (const auto& offered : e.actions) {
      if (offered.first != action) continue;
      for (const School& s : m_lastSchools) {
        if (s.id == schoolId) {
          _run(s, action);
          return true;
        }
      }
    }
  }
  return false;
}

// Empty while the spinner or the message box is up, since the label then still holds the count of
// an earlier render.
QString SchoolManagementPage::countText() const {
  return m_count && m_views && m_views->currentIndex() == 2 ? m_count->biText().text() : QString();
}

// The error text comes first, then the text of the empty list, which is recognised by its object
// name. A list with schools gives an empty string.
QString SchoolManagementPage::messageText() const {
  if (!m_views) return {};
  if (m_views->currentWidget() == m_messageBox) return m_message->text();
  if (m_listContent && m_listContent->objectName() == QLatin1String("noSchools")) {
    if (auto* t = m_listContent->findChild<PageMessage*>()) return t->text();
  }
  return {};
}

bool SchoolManagementPage::isLoading() const {
  return m_views && m_views->currentWidget() == m_loading;
}

// Rebuilds just when the window crosses the table's minimum width. Dragging it about on one side
// of that limit costs no render, and the queue joins several crossings into one.
void SchoolManagementPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_denied || m_shownIds.isEmpty()) return;
  if (_wide() != m_table) _queueRender();
}

// Goes nowhere when the page sits under no router.
void SchoolManagementPage::_open(const QString& location) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(location);
}

// The single way in for menus, buttons and trigger(). View and edit just navigate, while the other
// two start coroutines that outlive this call and so are given a guarded pointer and the school
// rather than this.
void SchoolManagementPage::_run(const School& school, SchoolAction action) {
  QPointer<SchoolManagementPage> page(this);
  switch (action) {
    case SchoolAction::view: _open("/schools/:id"_screen.filled({{QStringLiteral("id"), school.id}})); return;
    case SchoolAction::edit: _open("/schools/:id/edit"_screen.filled({{QStringLiteral("id"), school.id}})); return;
    case SchoolAction::toggleStatus: {
      // A school in a status other than active becomes active, which matches the "Activate" text
      // of the menu and the tooltip.
      const SchoolStatus next =
          school.status == SchoolStatus::active ? SchoolStatus::inactive : SchoolStatus::active;
      kit::detached(_setStatus(page, school, next, std::nullopt), kSchoolListTag);
      return;
    }
    case SchoolAction::remove: kit::detached(_delete(page, school), kSchoolListTag); return;
  }
}

// Writes the status, then the audit line, then tells the user. The school is taken by value
// because the coroutine goes on after the caller's list may have been replaced. Metadata is set
// when the change comes from the delete dialog and is empty for the plain toggle.
QCoro::Task<> SchoolManagementPage::_setStatus(QPointer<SchoolManagementPage> page, School school,
                                               SchoolStatus status, std::optional<QVariantMap> metadata) {
  if (!page) co_return;
  // The change and its audit line run to their end even when the page closes meanwhile.
  kit::ProviderContainer& container = page->m_container;
  const AppUser user = container.read(currentUserProvider);
  if (user.role != UserRole::superAdmin) co_return;
  std::exception_ptr failure;
  try {
    co_await container.read(schoolFirestoreServiceProvider)
        .setSchoolStatus(user.name, user.uid, school.id, status);
  } catch (...) {
    failure = std::current_exception();
  }
  // Returning here keeps a failed change out of the audit log. The message is shown if the page is
  // still open.
  if (failure) {
    if (page) {
      AppSnackBar::show(page, kit::describeException(failure),
                        {.background = AppColors::color(AppColors::danger)});
    }
    co_return;
  }
  const bool active = status == SchoolStatus::active;
  const QString action = active ? QStringLiteral("activate_school") : QStringLiteral("deactivate_school");
  // Awaited ahead of the page check below, so closing the page drops the notice but not the
  // record.
  co_await container.read(auditLogServiceProvider).log(action, user, school.id, QStringLiteral("school"), metadata);
  if (!page) co_return;
  AppSnackBar::show(
      page, active ? ::tr("School activated", "स्कूल सक्रिय") : ::tr("School deactivated", "स्कूल निष्क्रिय"));
}

// Asks first and offers deactivation as the milder way. The answer is the button's index: 0
// cancels, 1 deactivates through _setStatus(), and 2 goes on to the second question in
// _deleteForever().
QCoro::Task<> SchoolManagementPage::_delete(QPointer<SchoolManagementPage> page, School school) {
  if (!page || page->m_container.read(currentUserProvider).role != UserRole::superAdmin) co_return;
  AppDialog::Options question{
      .title = BiText(QStringLiteral("Delete School?"), QStringLiteral("स्कूल हटाएँ?")),
      .body = BiText(QStringLiteral("Deleting a school may affect linked users.\n\n"
                                    "Preferred: Deactivate instead of permanent delete."),
                     QStringLiteral("स्कूल हटाने से जुड़े users प्रभावित हो सकते हैं।\n\n"
                                    "बेहतर: स्थायी हटाने के बजाय निष्क्रिय करें।")),
      .buttons = {{.label = BiText(QStringLiteral("Cancel"), QStringLiteral("रद्द")),
                   .name = QStringLiteral("deleteCancel")},
                  {.label = BiText(QStringLiteral("Deactivate Instead"), QStringLiteral("निष्क्रिय करें")),
                   .name = QStringLiteral("deleteDeactivate")},
                  {.label = BiText(QStringLiteral("Delete Permanently"), QStringLiteral("स्थायी हटाएँ")),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("deletePermanently")}},
      .name = QStringLiteral("deleteSchool")};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // A dialog closed without a choice gives no answer and counts as a cancel, as does a page that
  // closed while it was open.
  if (!page || !answer || *answer == 0) co_return;
  if (*answer == 1) {
    // Marks the audit line, so a deactivation chosen here can be told from one made with the
    // toggle.
    const QVariantMap viaDialog{{QStringLiteral("via"), QStringLiteral("delete_dialog")}};
    co_await _setStatus(page, school, SchoolStatus::inactive, viaDialog);
    co_return;
  }
  co_await _deleteForever(page, school);
}

// Asks once more by name, then has the server remove the school with its data. If that call fails,
// the school is soft deleted instead, and just when this fails too is the whole deletion reported
// as failed.
QCoro::Task<> SchoolManagementPage::_deleteForever(QPointer<SchoolManagementPage> page, School school) {
  const QString quoted = QLatin1Char('"') + school.name + QLatin1Char('"');
  AppDialog::Options question{
      .title = BiText(QStringLiteral("⚠️ Permanent Delete"), QStringLiteral("स्थायी रूप से हटाएँ")),
      .body = BiText(
          quoted + QStringLiteral(" and all its data (students, staff, parents, attendance, fees) plus "
                                  "every login account will be removed from Firebase forever.\n\n"
                                  "This cannot be undone. Are you sure?"),
          quoted + QStringLiteral(" और इसका सारा डेटा (students, staff, parents, attendance, fees) तथा सभी "
                                  "login accounts Firebase से हमेशा के लिए हट जाएँगे।\n\n"
                                  "ये वापस नहीं आएगा। क्या आप निश्चित हैं?")),
      .buttons = {{.label = BiText(QStringLiteral("Cancel"), QStringLiteral("रद्द")),
                   .name = QStringLiteral("foreverCancel")},
                  {.label = BiText(QStringLiteral("Delete Forever"), QStringLiteral("हाँ, स्थायी हटाएँ")),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("foreverConfirm")}},
      .name = QStringLiteral("deleteForever")};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // An empty optional also differs from 1, so dismissing the dialog stops here just as Cancel
  // does.
  if (!page || answer != 1) co_return;
  kit::ProviderContainer& container = page->m_container;
  // Read after the dialogs, because the account may have changed while they were open. This copy
  // is also the user named in the audit line or the soft delete.
  const AppUser user = container.read(currentUserProvider);
  if (user.role != UserRole::superAdmin) co_return;

  // Covers the page until the server has answered; neither Escape nor closing ends it.
  auto* spinner = new QWidget;
  auto* spin = new QHBoxLayout(spinner);
  spin->addWidget(new CircularProgress(AppColors::color(AppColors::primary), 40, 4), 0, Qt::AlignCenter);
  // A guarded pointer, since the dialog may be destroyed together with the page while the server
  // works. closeProgress() then does nothing.
  QPointer<AppDialog> progress =
      AppDialog::open(page, {.content = spinner, .name = QStringLiteral("deleteProgress"), .minWidth = 160});
  progress->titleText()->hide();
  progress->installEventFilter(new KeepOpenFilter(progress));
  const auto closeProgress = [progress] {
    if (progress) progress->done(QDialog::Accepted);
  };

  std::optional<QVariantMap> result;
  // C++ allows no co_await inside a catch block, so the exception is stored and the soft delete
  // runs after it. Once the try block is done, either result or failure is set.
  std::exception_ptr failure;
  try {
    result = co_await container.read(cloudFunctionsServiceProvider).deleteSchoolCompletely(school.id);
  } catch (...) {
    failure = std::current_exception();
  }
  // Called after a full deletion and after a soft one, since both take the school out of the list.
  // It needs the container and not the page, so it also runs when the page has closed.
  const auto forgetAnalytics = [&container] {
    // The console's counts included the school.
    clearSuperAdminAnalyticsCache();
    container.invalidate(superAdminAnalyticsProvider);
  };
  if (result) {
    // A count missing from the answer becomes 0 here, because an invalid QVariant converts to
    // zero.
    const QString docs = QString::number(result->value(QStringLiteral("docsDeleted")).toLongLong());
    const QString users = QString::number(result->value(QStringLiteral("usersDeleted")).toLongLong());
    // The audit line gets the values as the server sent them, not the strings made for the notice.
    const QVariantMap counts{{QStringLiteral("docsDeleted"), result->value(QStringLiteral("docsDeleted"))},
                             {QStringLiteral("usersDeleted"), result->value(QStringLiteral("usersDeleted"))}};
    co_await container.read(auditLogServiceProvider)
        .log(QStringLiteral("delete_school_completely"), user, school.id, QStringLiteral("school"), counts);
    forgetAnalytics();
    closeProgress();
    if (page) {
      // The closing bracket belongs to this shared part and the opening one to each language's
      // text. With 120 documents and 8 users the English notice reads "School deleted (120
      // records, 8 accounts)".
      const QString shown = docs + QStringLiteral(" records, ") + users + QStringLiteral(" accounts)");
      AppSnackBar::show(
          page, ::tr(QStringLiteral("School deleted (") + shown, QStringLiteral("स्कूल हटाया गया (") + shown),
          {.background = AppColors::color(AppColors::success)});
    }
    co_return;
  }

  // The server could not do it: the school is hidden until a deletion reaches the server.
  const QString error = kit::describeException(failure);
  std::exception_ptr softFailure;
  try {
    co_await container.read(schoolFirestoreServiceProvider).softDeleteSchool(user.name, user.uid, school.id);
  } catch (...) {
    softFailure = std::current_exception();
  }
  // Closed after the soft delete on both outcomes, so the page stays covered through the second
  // attempt as well.
  closeProgress();
  // With both attempts failed, the second error is the one shown, and the cached analytics are
  // kept.
  if (softFailure) {
    if (page) {
      AppSnackBar::show(page, kit::describeException(softFailure),
                        {.background = AppColors::color(AppColors::danger)});
    }
    co_return;
  }
  forgetAnalytics();
  if (!page) co_return;
  // Shown as a warning and not as a success, because the school is only hidden and its data still
  // has to be deleted. With its own duration, the long text can stay up for a time that suits it.
  AppSnackBar::show(
      page,
      ::tr(QStringLiteral(
               "Could not reach the server — school hidden (soft delete). Delete again when internet is "
               "back. (") +
               error + QLatin1Char(')'),
           QStringLiteral(
               "Server तक नहीं पहुँच पाए — school को छिपा दिया (soft delete). Internet आने पर दोबारा delete "
               "करें। (") +
               error + QLatin1Char(')')),
      {.background = AppColors::color(AppColors::warning), .durationMs = kSoftDeleteNoticeMs});
}

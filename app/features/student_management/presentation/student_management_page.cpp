/*
 * Lists a school's students by class, with search, a class filter, approval, editing and deletion,
 * for the roles allowed to manage them. Two sources feed it: the live cloud list from
 * studentsProvider and the records still queued on this device. Both lead to _render, which picks
 * the loading, error, empty or list view and merges the two. Data changes go through _queueRender,
 * so a burst costs one render, while typing and choosing a class render at once. Tiles are kept by
 * student id and reused while their data is unchanged. Actions run as coroutines that hold the
 * page by QPointer, since it may close while they wait.
 */
#include "features/student_management/presentation/student_management_page.h"

#include "core/audit/audit_log_service.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/offline/repositories/student_offline_repository.h"
#include "core/people/student_firestore_service.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/student_management/presentation/widgets/student_avatar.h"
#include "kit/async.h"
#include "kit/router.h"
#include "kit/stream_notifier.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <memory>

namespace {

const QString kStudentListTag = QStringLiteral("StudentManagementPage");
// The class picker's "All" entry; no class key is named so.
const QString kAllClasses = QStringLiteral("*");

BiText pageTitle() {
  return BiText(QStringLiteral("Student Management"), QStringLiteral("छात्र प्रबंधन"));
}

// Asked once, in the constructor. Other roles get the denied view, and a role change while the
// page is open is not picked up.
bool mayManageStudents(UserRole role) {
  return role == UserRole::teacher || role == UserRole::teacherAdmin || role == UserRole::principal;
}

struct StatusBadge {
  QString text;
  QRgb color;
};

// The switch has no default, which lets a compiler warn when a status is added without a badge.
// The return after it covers a value outside the enum with an empty text. The disabled and
// deactivated states share their wording and differ in colour.
StatusBadge badgeOf(UserAccountStatus status) {
  switch (status) {
    case UserAccountStatus::pending: return {QStringLiteral("अनुमोदन लंबित"), AppColors::warning};
    case UserAccountStatus::approved: return {QStringLiteral("स्वीकृत"), AppColors::success};
    case UserAccountStatus::suspended: return {QStringLiteral("निलंबित"), AppColors::conflict};
    case UserAccountStatus::rejected: return {QStringLiteral("अस्वीकृत"), AppColors::danger};
    case UserAccountStatus::disabled: return {QStringLiteral("अक्षम"), AppColors::ignoredImport};
    case UserAccountStatus::deactivated: return {QStringLiteral("अक्षम"), AppColors::mutedText};
  }
  return {QString(), AppColors::mutedText};
}

// Rebuilds the login from the student code and school id so that removeStudent can delete the
// account. The whole text is lower-cased: code ST12 in school Abc starts as st12@abc, followed by
// the fixed suffix. It must match the form the account was created with, or the deletion finds
// nothing.
QString studentLogin(const StudentProfile& student, const QString& schoolId) {
  return (student.studentIdCode + QLatin1Char('@') + schoolId + QStringLiteral(".student.local")).toLower();
}

}  // namespace

// One notifier per school id. The feed carries a failure as a field of its value, so it is turned
// into an error state here; without that, _render would take a failed read for an empty student
// list.
const kit::Family<kit::AsyncNotifier<QList<StudentProfile>>, QString> studentsProvider{
    "_studentsProvider", [](kit::Ref& ref, const QString& schoolId) {
      using Students = QList<StudentProfile>;
      return kit::asyncNotifierOfStream<Students, StudentListFeed>(
          ref, [&ref, schoolId] { return ref.read(studentFirestoreServiceProvider).watchStudents(schoolId); },
          [](const StudentListFeed& feed) {
            return feed.error ? kit::AsyncValue<Students>::error(*feed.error)
                              : kit::AsyncValue<Students>::data(feed.students);
          });
    }};

// Takes the school id from the route when the extra is a non-empty string. Anything else passes
// none, and the constructor looks for another source.
QWidget* StudentManagementPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  std::optional<QString> schoolId;
  if (state.extra.typeId() == QMetaType::QString && !state.extra.toString().isEmpty())
    schoolId = state.extra.toString();
  return new StudentManagementPage(container, schoolId);
}

StudentManagementPage::StudentManagementPage(kit::ProviderContainer& container,
                                             std::optional<QString> schoolId, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("studentManagementPage"));
  const AppUser user = container.read(currentUserProvider);
  // The first non-empty id wins: the one passed in, then the effective school, then the one stored
  // with the user. With an empty id passed in and S2 as the effective school, the page lists S2.
  if (schoolId && !schoolId->isEmpty()) {
    m_schoolId = *schoolId;
  } else if (const std::optional<QString> effective = container.read(effectiveSchoolIdProvider);
             effective && !effective->isEmpty()) {
    m_schoolId = *effective;
  } else {
    // A school id that was merely defaulted does not count as the user's school. The page then
    // holds an empty id instead of listing students of a school the user was not assigned.
    m_schoolId = user.storedSchoolId().value_or(user.schoolIdDefaulted ? QString() : user.schoolId);
  }
  // In the denied case the list widgets are never made and their pointers stay null. That is why
  // resubscribe and _render return early on m_denied and the getters test m_views or
  // m_approveHolder first.
  m_denied = !mayManageStudents(user.role);
  if (m_denied) {
    _buildDenied();
  } else {
    _build();
  }
}

void StudentManagementPage::_buildDenied() {
  auto* message = new PageMessage(BiText(QStringLiteral("Permission denied")));
  message->setObjectName(QStringLiteral("permissionDenied"));
  AppPageScaffold::fill(
      this, m_container, BiText(QStringLiteral("Students")),
      LayoutTools::centredBox(message, QMargins(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl)),
      {});
}

void StudentManagementPage::_build() {
  QList<QWidget*> actions;
  // Approve all: the button, or a small spinner in its place while approving.
  m_approveHolder = new QWidget;
  m_approveHolder->setObjectName(QStringLiteral("approveAllHolder"));
  // Index 0 is the button and index 1 the spinner. _render selects them by number, so the order in
  // which they are added matters.
  auto* approveStack = new QStackedLayout(m_approveHolder);
  // The tooltip starts empty; _render fills it in with the current number of pending students.
  auto* approve = AppBarActions::icon(
      AppIcons::checkCircle,
      [this] { kit::detached(approveAll(QPointer<StudentManagementPage>(this)), kStudentListTag); },
      BiText());
  approve->setObjectName(QStringLiteral("approveAllAction"));
  m_approveButton = approve;
  approveStack->addWidget(approve);
  auto* spinnerBox = new QWidget;
  auto* spinnerLayout = new QHBoxLayout(spinnerBox);
  spinnerLayout->setContentsMargins(AppSpace::s, 0, AppSpace::s, 0);
  spinnerLayout->addWidget(new CircularProgress(AppColors::color(AppColors::onDark), 20, 2.5), 0,
                           Qt::AlignCenter);
  spinnerBox->setObjectName(QStringLiteral("approveAllSpinner"));
  m_approveSpinner = spinnerBox;
  approveStack->addWidget(spinnerBox);
  // Hidden until _render finds a pending student, so the action does not show before the list has
  // loaded.
  m_approveHolder->hide();
  actions << m_approveHolder;

  auto* refresh = AppBarActions::icon(
      AppIcons::refresh, [this] { resubscribe(); },
      BiText(QStringLiteral("Refresh"), QStringLiteral("रीफ्रेश")));
  refresh->setObjectName(QStringLiteral("refreshAction"));
  actions << refresh;
  auto* offline = AppBarActions::icon(
      AppIcons::cloudSync, [this] { _push("/offline_control"_screen); },
      BiText(QStringLiteral("Offline & Sync")));
  offline->setObjectName(QStringLiteral("offlineSyncAction"));
  actions << offline;
  // The bulk import is offered once its page exists.
  if (ScreenEntries::shows("/student_bulk_import"_screen)) {
    auto* bulk = AppBarActions::icon(
        AppIcons::uploadFile, [this] { _push("/student_bulk_import"_screen, m_schoolId); },
        BiText(QStringLiteral("Bulk Import Excel")));
    bulk->setObjectName(QStringLiteral("bulkImportAction"));
    actions << bulk;
  }

  auto* add = new CommonPrimaryButton(BiText(QStringLiteral("Add Student")),
                                      [this] { _push("/student_form"_screen, m_schoolId); },
                                      {.icon = AppIcons::add});
  add->setObjectName(QStringLiteral("addStudentButton"));

  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const QMargins centred(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl);
  // Just the loading view is taken from the shared states. The error and empty views are built
  // below, as the error view needs its own icon, spinner and retry button.
  const PageStates states = addPageStates(m_views, QStringLiteral("students"), {.margins = centred});
  m_loading = states.loading;

  // The error view: icon, text, a spinner while the server is still being reached, and "Retry Now".
  auto* error = new QWidget;
  auto* errorColumn = new QVBoxLayout(error);
  errorColumn->setSpacing(AppSpace::m);
  errorColumn->addStretch(1);
  m_errorIcon = new AppIconView(AppIcons::error, {.size = 48, .color = AppColors::danger});
  errorColumn->addWidget(m_errorIcon, 0, Qt::AlignHCenter);
  m_errorText = new PageMessage(BiText(), AppColors::onSurface);
  m_errorText->setObjectName(QStringLiteral("studentsErrorText"));
  errorColumn->addWidget(m_errorText);
  m_errorSpinner = new CircularProgress(AppColors::color(AppColors::warning), 24, 3);
  errorColumn->addWidget(m_errorSpinner, 0, Qt::AlignHCenter);
  auto* retry = new CommonPrimaryButton(BiText(QStringLiteral("Retry Now"), QStringLiteral("अभी पुनः प्रयास")),
                                        [this] { resubscribe(); }, {.icon = AppIcons::refresh});
  retry->setObjectName(QStringLiteral("studentsRetry"));
  errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  m_errorView = LayoutTools::centredBox(error, centred);
  m_errorView->setObjectName(QStringLiteral("studentsErrorView"));
  m_views->addWidget(m_errorView);

  m_emptyText = new PageMessage(
      BiText(QStringLiteral("No students — Add Student"), QStringLiteral("कोई छात्र नहीं — छात्र जोड़ें")));
  m_emptyText->setObjectName(QStringLiteral("noStudents"));
  m_emptyView = LayoutTools::centredBox(m_emptyText, centred);
  m_views->addWidget(m_emptyView);

  auto* column =
      new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("studentList")});
  auto* filters = new QHBoxLayout;
  filters->setSpacing(AppSpace::m);
  m_search = new TextField({.hint = BiText(QStringLiteral("Search"), QStringLiteral("खोजें...")),
                            .leading = AppIcons::search,
                            .name = QStringLiteral("studentSearch")});
  connect(m_search->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    m_searchText = text;
    _render();
  });
  m_classBox = new SelectBox({.label = BiText(QStringLiteral("Class"), QStringLiteral("कक्षा")),
                              .name = QStringLiteral("studentClass"),
                              .onChanged = [this](const QString& value) {
                                // The picker needs a key for its "All" entry, but the page stores
                                // that choice as no class. The asterisk therefore never reaches
                                // the filter as a class name.
                                m_selectedClass = value == kAllClasses ? std::nullopt : std::optional(value);
                                _render();
                              }});
  filters->addWidget(m_search, 2, Qt::AlignBottom);
  filters->addWidget(m_classBox, 1, Qt::AlignBottom);
  column->addLayout(filters);
  m_count = column->add(new AppText(BiText(), {.role = AppType::label.weighted(600),
                                               .color = AppColors::secondaryText,
                                               .name = QStringLiteral("studentCount")}));
  column->add(new AppDivider(AppColors::outlineVariant));
  // Lives inside the list view, under the filters, so the user can still change the search or
  // class when nothing matches.
  m_noMatch = column->add(new AppText(BiText(), {.role = AppType::bodyLarge,
                                                 .color = AppColors::secondaryText,
                                                 .align = Qt::AlignCenter,
                                                 .name = QStringLiteral("noMatch")}));
  m_listHolder = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listHolder);
  m_list->setContentsMargins(0, 0, 0, 0);
  // Room under the last tile for the floating button.
  column->addSpacing(AppSpace::xxxl * 2);
  column->addStretch(1);
  m_listView = column;
  m_views->addWidget(column);

  AppPageScaffold::fill(this, m_container, pageTitle(), body,
                        {.actions = actions, .floatingActionButton = add});

  // A hidden parent for tiles between two layouts. Qt deletes children with their parent, so tiles
  // left in the old content widget would be destroyed along with it.
  m_tileShelf = new QWidget(this);
  m_tileShelf->hide();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    _dropKeptTiles();  // built in the other language
    _queueRender();
  });
  // The signal reports changes of all providers in the container. The address picks out the queued
  // students and the argument key this page's school, so records queued for another school cause
  // no work.
  connect(&m_container, &kit::ProviderContainer::providerChanged, this,
          [this](const void* provider, const QString& arg) {
            if (provider == &queuedStudentsProvider && arg == kit::providerArgKey(m_schoolId)) _readQueued();
          });
  // Comes last because it renders, and rendering touches nearly all the widgets made above.
  resubscribe();
}

// Copies the queued records into m_queued instead of letting _render read the provider, so the
// last known records survive a reload. Runs on provider changes and once directly from
// resubscribe.
void StudentManagementPage::_readQueued() {
  const kit::AsyncValue<QList<StudentProfile>>& state = m_container.read(queuedStudentsProvider, m_schoolId).state();
  // While they are read again the last ones stay shown; a failed read shows none.
  if (state.isLoading()) return;
  m_queued = state.valueOr({});
  _queueRender();
}

// Looked up on each call and not kept, because resubscribe invalidates the provider.
kit::AsyncNotifier<QList<StudentProfile>>& StudentManagementPage::_students() {
  return m_container.read(studentsProvider, m_schoolId);
}

// Starts the cloud list and the queued records afresh. It serves the first load, the refresh and
// retry buttons, the timed retry and the end of approveAll.
void StudentManagementPage::resubscribe() {
  if (m_denied) return;
  // A pending timed retry is dropped first; otherwise a tap on "Retry Now" would be followed by a
  // second reload when the timer fires.
  m_retry.cancel();
  // The old connection goes before the new one is made. Without this each refresh would leave one
  // more listener behind, and a single change would run the callback several times.
  disconnect(m_listening);
  m_container.invalidate(studentsProvider, m_schoolId);
  m_listening = kit::subscribe(this, &_students(), [this] {
    // The cloud took some record: those that were queued may have been sent meanwhile.
    m_container.invalidate(queuedStudentsProvider, m_schoolId);
    _queueRender();
  });
  m_container.invalidate(queuedStudentsProvider, m_schoolId);
  // Takes a result that is already there. One that arrives later comes in through providerChanged.
  _readQueued();
  _render();
}

// Folds changes that come in one turn of the event loop into one render: three calls in a row post
// one event. Passing this as the context drops the event if the page is destroyed first.
void StudentManagementPage::_queueRender() {
  if (m_renderQueued) return;
  m_renderQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before rendering, so that a change reported during the render queues another one
        // instead of being lost.
        m_renderQueued = false;
        _render();
      },
      Qt::QueuedConnection);
}

void StudentManagementPage::_render() {
  if (m_denied) return;
  const kit::AsyncValue<QList<StudentProfile>>& state = _students().state();
  const QList<StudentProfile> all = state.valueOr({});
  // Counted from the cloud list alone, as approveAll works on that list too. A student still
  // queued on this device is not part of the number.
  int pending = 0;
  for (const StudentProfile& s : all) pending += s.status == UserAccountStatus::pending ? 1 : 0;
  // Stays visible while approving even when the live list already reports none pending, or the
  // spinner would vanish before the run has ended.
  m_approveHolder->setVisible(pending > 0 || m_approving);
  if (auto* button = qobject_cast<AppBarIconButton*>(m_approveButton)) {
    const QString n = QString::number(pending);
    button->setTooltipText(BiText(QStringLiteral("Approve all ") + n + QStringLiteral(" pending"),
                                  QStringLiteral("सभी ") + n + QStringLiteral(" लंबित अनुमोदित करें")));
  }
  static_cast<QStackedLayout*>(m_approveHolder->layout())->setCurrentIndex(m_approving ? 1 : 0);

  // Loading and error are handled before any data is used, because valueOr would otherwise pass a
  // missing list off as an empty one and show "No students".
  if (state.isLoading()) {
    m_views->setCurrentWidget(m_loading);
    return;
  }
  if (state.hasError()) {
    _renderError(state.errorMessage());
    return;
  }
  m_retry.cancel();
  // Students saved here show until the cloud list holds them; then as the cloud has them.
  QList<StudentProfile> shown = all;
  QSet<QString> inCloud;
  for (const StudentProfile& s : all) inCloud.insert(s.id);
  // The cloud record wins over a queued one with the same id, and a repeated queued id is taken
  // once. With A and B in the cloud and B, C, C queued, the list shows A, B, C and just C is
  // marked as queued.
  m_queuedIds.clear();
  for (const StudentProfile& s : std::as_const(m_queued)) {
    if (inCloud.contains(s.id) || m_queuedIds.contains(s.id)) continue;
    shown << s;
    m_queuedIds.insert(s.id);
  }
  // Reached when the cloud and the queue both have nothing. A filter that hides all students goes
  // to _renderList instead, which keeps the filters on screen.
  if (shown.isEmpty()) {
    m_shownIds.clear();
    m_entries.clear();
    m_views->setCurrentWidget(m_emptyView);
    return;
  }
  _renderList(shown);
}

// Treats permission-denied as a passing state and retries by timer; other errors wait for the
// user. Each timed retry that fails the same way comes back here and starts the next timer, so
// retries go on until the list arrives or another error replaces this one.
void StudentManagementPage::_renderError(const QString& error) {
  // The entries are cleared so that trigger and actionsOf find no student while the error is
  // shown.
  m_shownIds.clear();
  m_entries.clear();
  m_queuedIds.clear();
  const bool connecting = error.contains(QStringLiteral("permission-denied"));
  if (connecting) {
    m_errorIcon->setIcon(AppIcons::cloudSync);
    m_errorIcon->setColor(AppColors::warning);
    m_errorText->setText(BiText(QStringLiteral("Connecting to server… please wait."),
                                QStringLiteral("सर्वर से कनेक्ट हो रहा है… कृपया प्रतीक्षा करें।")));
    // Right after sign-in the server may not know the new claims yet: try again shortly.
    if (!m_retry.active()) {
      // Reached when no retry is pending. A render during the wait leaves the running timer alone,
      // so frequent renders can't keep pushing the retry back. The callback tests the page because
      // it may have closed by then.
      QPointer<StudentManagementPage> page(this);
      m_retry = kit::Clock::instance().singleShot(std::chrono::milliseconds(kRetryMs), [page] {
        if (page) page->resubscribe();
      });
    }
  } else {
    m_retry.cancel();
    m_errorIcon->setIcon(AppIcons::error);
    m_errorIcon->setColor(AppColors::danger);
    m_errorText->setText(BiText(QStringLiteral("Error: ") + error));
  }
  m_errorSpinner->setVisible(connecting);
  m_views->setCurrentWidget(m_errorView);
}

// Lays the list out anew from the merged records: picker choices, count, then tiles. The content
// widget is replaced as a whole, while unchanged tiles move from the old one to the new.
void StudentManagementPage::_renderList(const QList<StudentProfile>& all) {
  const StudentListView view = StudentListView::of(all, m_selectedClass, m_searchText);
  QList<SelectOption> classes{{kAllClasses, BiText(QStringLiteral("All"), QStringLiteral("सभी"))}};
  for (const QString& c : view.classes) classes << SelectOption{c, BiText(StudentListView::classLabel(c))};
  // A chosen class whose last student left stays chosen, and the list says it is empty.
  if (m_selectedClass && !view.classes.contains(*m_selectedClass))
    classes << SelectOption{*m_selectedClass, BiText(StudentListView::classLabel(*m_selectedClass))};
  // The selected key is in the choices in each case: the "All" entry comes first, and a chosen
  // class without students was appended just above.
  m_classBox->setChoices(classes, m_selectedClass.value_or(kAllClasses));

  // Counts the students left by the filter, not all records. With a class chosen its label
  // follows: 12 students give "Total 12 students — " and the label.
  const QString n = QString::number(view.students.size());
  QString en = QStringLiteral("Total ") + n + QStringLiteral(" students");
  QString hi = QStringLiteral("कुल ") + n + QStringLiteral(" छात्र");
  if (m_selectedClass) {
    const QString suffix = QStringLiteral(" — ") + StudentListView::classLabel(*m_selectedClass);
    en += suffix;
    hi += suffix;
  }
  m_count->setText(BiText(en, hi));

  // These lists describe what is on screen and are filled again along with the tiles, so trigger
  // can't act on a row that has gone.
  m_entries.clear();
  m_shownIds.clear();
  m_sectionTitles.clear();
  // The kept tiles wait on the shelf while the list is laid out again; those of records that left go.
  QSet<QString> present;
  // Built from all records, not the filtered ones. A tile hidden by the search or class filter is
  // therefore kept and returns without being rebuilt when the filter is lifted.
  for (const StudentProfile& s : all) present.insert(s.id);
  for (auto it = m_tiles.begin(); it != m_tiles.end();) {
    if (!it->tile || !present.contains(it.key())) {
      if (it->tile) it->tile->deleteLater();
      // erase returns the next position, so the loop advances by itself just for tiles that stay.
      it = m_tiles.erase(it);
      continue;
    }
    // Has to happen before the old content is deleted, as the tiles are still its children at this
    // point.
    it->tile->setParent(m_tileShelf);
    ++it;
  }
  if (m_listContent) {
    m_list->removeWidget(m_listContent);
    m_listContent->hide();  // out of sight at once, not when its deletion comes round
    m_listContent->deleteLater();
    m_listContent = nullptr;
  }
  m_noMatch->setVisible(view.students.isEmpty());
  if (view.students.isEmpty()) {
    // A search text takes priority in the wording: with both a search and a class set, the message
    // is "No results".
    m_noMatch->setText(
        !m_searchText.isEmpty()
            ? BiText(QStringLiteral("No results"), QStringLiteral("कोई परिणाम नहीं"))
            : BiText(QStringLiteral("No students in this class"), QStringLiteral("इस कक्षा में कोई छात्र नहीं")));
  }
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("studentTiles"));
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(AppSpace::s);
  // Adds tiles to the layout and records them in m_entries and m_shownIds in the same pass, so
  // both follow the order on screen.
  const auto addTiles = [&](const QList<StudentProfile>& students) {
    for (const StudentProfile& s : students) {
      const bool queued = m_queuedIds.contains(s.id);
      QWidget* tile = _keptTile(s, queued);
      l->addWidget(tile);
      // Changing a widget's parent hides it in Qt, so a tile coming back from the shelf must be
      // shown explicitly.
      tile->show();
      m_entries << Entry{s, _menuEntries(s, queued)};
      m_shownIds << s.id;
    }
  };
  // With one class chosen the headers are left out and sectionTitles() is empty. Otherwise each
  // section gets a header with its own count, followed by its tiles.
  if (m_selectedClass) {
    addTiles(view.students);
  } else {
    for (const StudentListSection& section : view.sections) {
      const QString title = StudentListView::classLabel(section.className);
      m_sectionTitles << title;
      auto* header = new QWidget;
      header->setObjectName(QStringLiteral("classSection"));
      auto* h = new QHBoxLayout(header);
      h->setContentsMargins(AppSpace::xs, AppSpace::m, AppSpace::xs, AppSpace::xxs);
      h->setSpacing(AppSpace::s);
      h->addWidget(new AppIconView(AppIcons::classIcon, {.color = AppColors::primary}));
      h->addWidget(new AppText(BiText(title), {.role = AppType::title, .color = AppColors::primary}), 1);
      const QString count = QString::number(section.students.size());
      h->addWidget(new AppText(BiText(count + QStringLiteral(" students"), count + QStringLiteral(" छात्र")),
                               {.role = AppType::label, .color = AppColors::secondaryText}));
      l->addWidget(header);
      addTiles(section.students);
    }
  }
  m_listContent = content;
  m_list->addWidget(content);
  m_views->setCurrentWidget(m_listView);
}

// The one source of a student's actions, used for the tile's menu and for trigger, so both follow
// the same rules. Approve is offered for pending students alone. While a record is queued, the
// entries that change it are listed but disabled: a pending, queued student gets four entries,
// with approve, edit and delete greyed out.
QList<StudentManagementPage::MenuEntry> StudentManagementPage::_menuEntries(const StudentProfile& student,
                                                                           bool queued) const {
  QList<MenuEntry> out;
  if (student.status == UserAccountStatus::pending)
    out << MenuEntry{StudentAction::approve, ::tr("Approve", "स्वीकृत करें"), !queued};
  out << MenuEntry{StudentAction::idCard, ::tr("🖨  ID Card", "प्रिंट")}
      << MenuEntry{StudentAction::edit, ::tr("Edit", "संपादित करें"), !queued}
      << MenuEntry{StudentAction::remove, ::tr("Delete", "हटाएँ"), !queued};
  return out;
}

// Builds one row from a copy of the record. A tile does not update itself; when the record or its
// queued state changes, _keptTile replaces it.
QWidget* StudentManagementPage::_tile(const StudentProfile& student, bool queued) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::xs, AppSpace::s},
                            .name = QStringLiteral("studentTile_") + student.id});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new StudentAvatar(m_container, student.name, student.photoUrl, 44), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(new AppText(BiText(student.name), {.role = AppType::bodyLarge.weighted(700),
                                                      .name = QStringLiteral("studentName")}));
  // The code stands on the first line. Roll 7 in class 5, section A gives "Roll: 7 · 5-A" on the
  // second.
  texts->addWidget(
      new AppText(BiText(student.studentIdCode + QStringLiteral("\nRoll: ") + student.rollNumber +
                         QStringLiteral(" · ") + student.className + QLatin1Char('-') + student.section),
                  {.role = AppType::caption, .color = AppColors::secondaryText}));
  row->addLayout(texts, 1);
  const StatusBadge badge = badgeOf(student.status);
  auto* chip =
      new AppChip(BiText(badge.text), {.accent = badge.color, .name = QStringLiteral("studentStatus")});
  row->addWidget(chip, 0, Qt::AlignVCenter);
  if (queued) {
    row->addWidget(new AppChip(BiText(QStringLiteral("Pending sync"), QStringLiteral("सिंक बाकी")),
                               {.accent = AppColors::syncWaiting, .name = QStringLiteral("studentSyncPending")}),
                   0, Qt::AlignVCenter);
  }

  auto* more = new IconButton(AppIcons::menu, BiText(QStringLiteral("Actions"), QStringLiteral("कार्य")), {},
                              {.color = AppColors::secondaryText,
                               .iconSize = 22,
                               .boxSize = 36,
                               .name = QStringLiteral("studentMenu")});
  // The menu is made on each click, so its texts follow the current language. Student and queued
  // are captured by value, as the references passed to this method end with it.
  connect(more, &QAbstractButton::clicked, this, [this, more, student, queued] {
    QMenu menu(more);
    for (const MenuEntry& entry : _menuEntries(student, queued)) {
      // Copied out of the loop's entry, which belongs to a temporary list, so that the menu
      // callback holds a value of its own.
      const StudentAction chosen = entry.action;
      QAction* item = menu.addAction(entry.text, this, [this, student, chosen] { _run(student, chosen); });
      item->setEnabled(entry.enabled);
      QFont font = menu.font();
      if (chosen == StudentAction::idCard) font.setBold(true);
      item->setFont(font);
    }
    // Opens at the button's lower left corner, turned into screen coordinates. exec returns once
    // the menu has closed, which is why the menu can live on the stack.
    menu.exec(more->mapToGlobal(QPoint(0, more->height())));
  });
  row->addWidget(more, 0, Qt::AlignVCenter);
  card->column()->addLayout(row);
  return card;
}

// Reuses a tile when the record compares equal and the queued flag is the same. The flag counts
// because it decides the sync chip and which menu entries are enabled. Otherwise the old tile is
// scheduled for deletion and the new one takes its place under the same id.
QWidget* StudentManagementPage::_keptTile(const StudentProfile& student, bool queued) {
  const auto kept = m_tiles.constFind(student.id);
  if (kept != m_tiles.constEnd() && kept->tile && kept->student == student && kept->queued == queued)
    return kept->tile;
  if (kept != m_tiles.constEnd() && kept->tile) kept->tile->deleteLater();
  QWidget* tile = _tile(student, queued);
  m_tiles.insert(student.id, KeptTile{student, queued, tile});
  return tile;
}

// The comparison in _keptTile knows nothing of the language, so after a switch the tiles have to
// be thrown away here or they would be reused with their old texts.
void StudentManagementPage::_dropKeptTiles() {
  for (const KeptTile& kept : std::as_const(m_tiles)) {
    if (kept.tile) kept.tile->deleteLater();
  }
  m_tiles.clear();
}

QWidget* StudentManagementPage::approveAllButton() const {
  // isHidden tells whether the holder itself was hidden, whereas isVisible would also be false
  // while the page is not on screen. No button is returned during a run, as the spinner stands in
  // its place.
  return m_approveHolder && !m_approveHolder->isHidden() && !m_approving ? m_approveButton : nullptr;
}

// The label keeps its text when another view takes over, so the count is given just while the list
// is the current view.
QString StudentManagementPage::countText() const {
  return m_views && m_views->currentWidget() == m_listView ? m_count->biText().text() : QString();
}

// Gives the text of the view on screen: empty, error, or the "no match" line within the list. It
// is empty while loading, when tiles are shown and on the denied page.
QString StudentManagementPage::messageText() const {
  if (!m_views) return {};
  if (m_views->currentWidget() == m_emptyView) return m_emptyText->text();
  if (m_views->currentWidget() == m_errorView) return m_errorText->text();
  if (m_views->currentWidget() == m_listView && !m_noMatch->isHidden()) return m_noMatch->biText().text();
  return {};
}

bool StudentManagementPage::isLoading() const {
  return m_views && m_views->currentWidget() == m_loading;
}

bool StudentManagementPage::showsErrorView() const {
  return m_views && m_views->currentWidget() == m_errorView;
}

QStringList StudentManagementPage::sectionTitles() const {
  return m_sectionTitles;
}

// Includes disabled entries, in the language of the last render. An id that is not on screen gives
// an empty list.
QStringList StudentManagementPage::actionsOf(const QString& studentId) const {
  QStringList out;
  for (const Entry& e : m_entries) {
    if (e.student.id != studentId) continue;
    for (const MenuEntry& entry : e.actions) out << entry.text;
  }
  return out;
}

// Does what a tap on the menu entry would do, under the same rules. It returns false for a student
// not on screen, an action not offered, such as approving one already approved, or a disabled
// entry.
bool StudentManagementPage::trigger(const QString& studentId, StudentAction action) {
  for (const Entry& e : m_entries) {
    if (e.student.id != studentId) continue;
    for (const MenuEntry& offered : e.actions) {
      if (offered.action != action) continue;
      if (!offered.enabled) return false;
      // Copied before the action runs, because a render would clear m_entries and leave the
      // reference dangling.
      const StudentProfile student = e.student;
      _run(student, action);
      return true;
    }
  }
  return false;
}

// Does nothing when the page is not inside a router.
void StudentManagementPage::_push(const QString& location, const QVariant& extra) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(location, extra);
}

void StudentManagementPage::_run(const StudentProfile& student, StudentAction action) {
  QPointer<StudentManagementPage> page(this);
  // The ID card page reads these two keys and checks the student's stored type, so the names and
  // the StudentProfile type must stay in step with its fromRoute.
  const QVariantMap withStudent{{QStringLiteral("schoolId"), m_schoolId},
                                {QStringLiteral("student"), QVariant::fromValue(student)}};
  switch (action) {
    case StudentAction::approve: kit::detached(approve(page, student), kStudentListTag); return;
    case StudentAction::idCard: _push("/student_id_card"_screen, withStudent); return;
    case StudentAction::edit: _push("/student_form"_screen, withStudent); return;
    case StudentAction::remove: kit::detached(_confirmDelete(page, student), kStudentListTag); return;
  }
}

// The student is taken by value, since a coroutine can outlive the caller's reference.
QCoro::Task<> StudentManagementPage::approve(QPointer<StudentManagementPage> page, StudentProfile student) {
  if (!page) co_return;
  StudentFirestoreService& students = page->m_container.read(studentFirestoreServiceProvider);
  // A failed approval stays without a message; the live list shows a success.
  try {
    // Made before the await: GCC 12 does not compile a braced list inside an awaited expression.
    StudentProfile approvedStudent = student.copyWith({.status = UserAccountStatus::approved});
    co_await students.updateStudent(std::move(approvedStudent));
  } catch (...) {
  }
}

QCoro::Task<int> StudentManagementPage::approveAll(QPointer<StudentManagementPage> page) {
  // A second tap during a run ends here with 0, so no student is sent twice.
  if (!page || page->m_approving) co_return 0;
  // A snapshot taken without class or search text, so students hidden by the current filter are
  // approved too. Those who arrive during the run are left for the next one.
  const QList<StudentProfile> pending =
      StudentListView::of(page->_students().state().valueOr({}), std::nullopt, {}).pending;
  StudentFirestoreService& students = page->m_container.read(studentFirestoreServiceProvider);
  // Set before the first wait and rendered at once, so that the spinner replaces the button before
  // another tap can come in.
  page->m_approving = true;
  page->_render();
  int approved = 0;
  // Goes one by one, and a failure does not stop the rest: with 5 pending and 1 failing, the
  // result is 4. The loop does not use the page, so it runs to its end when the page closes.
  for (const StudentProfile& s : pending) {
    bool ok = true;
    try {
      StudentProfile approvedStudent = s.copyWith({.status = UserAccountStatus::approved});
      co_await students.updateStudent(std::move(approvedStudent));
    } catch (...) {
      ok = false;
    }
    if (ok) ++approved;
  }
  if (!page) co_return approved;
  // Must be cleared before resubscribe, whose render reads it to bring the button back in place of
  // the spinner.
  page->m_approving = false;
  page->resubscribe();
  AppSnackBar::show(page,
                    ::tr("approved", QString::number(approved) + QStringLiteral(" छात्र approve किए गए")),
                    {.background = AppColors::color(AppColors::success)});
  co_return approved;
}

QCoro::Task<> StudentManagementPage::_confirmDelete(QPointer<StudentManagementPage> page,
                                                    StudentProfile student) {
  if (!page) co_return;
  const QString who = student.name + QStringLiteral(" (") + student.rollNumber + QLatin1Char(')');
  AppDialog::Options question{
      .title = BiText(QStringLiteral("Delete Student"), QStringLiteral("छात्र हटाएँ?")),
      .body =
          BiText(QStringLiteral("Delete ") + who + QLatin1Char('?'), who + QStringLiteral(" को हटाना है?")),
      .buttons = {{.label = BiText(QStringLiteral("Cancel")), .name = QStringLiteral("deleteCancel")},
                  {.label = BiText(QStringLiteral("Delete")),
                   .tone = DialogTone::danger,
                   .name = QStringLiteral("deleteConfirm")}},
      .name = QStringLiteral("deleteStudent")};
  const std::optional<int> answer = co_await AppDialog::ask(page, std::move(question));
  // The answer is the position of the button, so 1 is Delete and 0 is Cancel. An empty answer also
  // differs from 1 and deletes nothing.
  if (!page || answer != 1) co_return;
  co_await removeStudent(page, student);
}

// Deletes the record, then the login, then writes the audit entry. It returns false when the page
// is gone at the start or the record could not be deleted; a login that can't be removed still
// gives true.
QCoro::Task<bool> StudentManagementPage::removeStudent(QPointer<StudentManagementPage> page,
                                                       StudentProfile student) {
  if (!page) co_return false;
  // Read now: the deletion and its audit entry run to their end even when the page closes meanwhile.
  kit::ProviderContainer& container = page->m_container;
  const QString schoolId = page->m_schoolId;
  // Read before the first wait, so the audit entry names the user who started the deletion even if
  // the session changes meanwhile.
  const AppUser user = container.read(currentUserProvider);
  bool deleted = true;
  try {
    co_await container.read(studentFirestoreServiceProvider).deleteStudent(schoolId, student.id);
  } catch (...) {
    deleted = false;
  }
  // Stops before the login is touched. Going on would take the login from a student whose record
  // still exists, and log a deletion that did not happen.
  if (!deleted) co_return false;
  // The student may have no login, or the server may not be reached: the record is gone either way.
  try {
    co_await container.read(cloudFunctionsServiceProvider).deleteUserByEmail(studentLogin(student, schoolId));
  } catch (...) {
  }
  co_await container.read(auditLogServiceProvider)
      .log(QStringLiteral("delete_student"), user, student.id, QStringLiteral("student"));
  co_return true;
}

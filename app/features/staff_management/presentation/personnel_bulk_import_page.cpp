/*
 * Runs the bulk import of teachers, staff and parents, with rollback and export beside it. A
 * picked file is parsed, checked and stored in the page, and a render method builds its tab from
 * that state; edits and removals replace the state and render again, and a successful import
 * clears it. The coroutines are static and hold the page by QPointer, since it can be deleted
 * while they wait: they must test it after a co_await before touching it. m_importing is shared,
 * so one import holds back the others.
 */
#include "features/staff_management/presentation/personnel_bulk_import_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/people/import_row_counts.h"
#include "core/people/parent_firestore_service.h"
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_photo_upload_service.h"
#include "features/parent_management/data/parent_bulk_import_service.h"
#include "features/parent_management/data/parent_export_service.h"
#include "features/parent_management/data/parent_import_template_service.h"
#include "features/staff_management/data/staff_bulk_import_service.h"
#include "features/staff_management/data/staff_export_service.h"
#include "features/staff_management/data/staff_import_template_service.h"
#include "features/student_management/presentation/widgets/bulk_import_parts.h"
#include "kit/async.h"
#include "kit/router.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kPersonnelImportTag = QStringLiteral("PersonnelBulkImportPage");

// The constructor asks this itself, so the rule holds whichever way the page was opened.
bool admitsPersonnelImport(UserRole role) { return role == UserRole::principal || role == UserRole::teacherAdmin; }

QString personnelError(const std::exception& e) { return QString::fromUtf8(e.what()); }

BulkImportParts::PreviewRow staffTile(const StaffImportRow& row) {
  const bool clean = row.errors.isEmpty();
  // The first one filled is shown, designation before subject; with neither, the line ends after
  // the mobile number and the dot.
  const QString role = row.designation && !row.designation->isEmpty() ? *row.designation
                                                                       : row.subject.value_or(QString());
  // The subtitle has two uses: contact details for a row without errors, otherwise its messages
  // joined by commas.
  return {.rowIndex = row.rowIndex,
          .valid = row.isValid(),
          .title = row.name + QStringLiteral(" · ") + row.employeeId,
          .subtitle = clean ? QStringLiteral("Mobile: ") + row.mobile + QStringLiteral(" · ") + role
                            : row.errors.join(QStringLiteral(", ")),
          .subtitleIsError = !clean};
}

BulkImportParts::PreviewRow parentTile(const ParentImportRow& row) {
  const bool clean = row.errors.isEmpty();
  return {.rowIndex = row.rowIndex,
          .valid = row.isValid(),
          .title = row.parentName + QStringLiteral(" · ") + row.mobile,
          .subtitle = clean ? row.relation + QStringLiteral(" · Adm: ") + row.studentAdmissionNumber
                            : row.errors.join(QStringLiteral(", ")),
          .subtitleIsError = !clean};
}

// Makes tiles for the front of the list only, up to kPreviewTiles. Just the preview is cut: the
// import works from the stored file, not from the tiles.
template <class Row>
QList<BulkImportParts::PreviewRow> firstTiles(const QList<Row>& active,
                                              BulkImportParts::PreviewRow (*tile)(const Row&)) {
  QList<BulkImportParts::PreviewRow> tiles;
  for (const Row& row : active) {
    if (tiles.size() >= BulkImportParts::kPreviewTiles) break;
    tiles << tile(row);
  }
  return tiles;
}

// The rows with the one of `rowIndex` replaced by `change` of it.
template <class Row, class Change>
QList<Row> withRow(QList<Row> rows, int rowIndex, Change change) {
  // The list was taken by value, so the caller's rows stay untouched. A number that is not in the
  // list gives it back unchanged.
  for (Row& row : rows) {
    if (row.rowIndex == rowIndex) row = change(row);
  }
  return rows;
}

// The teachers of the list, and everybody else, each in the list's order.
std::pair<QList<StaffProfile>, QList<StaffProfile>> teachersAndOthers(const QList<StaffProfile>& staff) {
  std::pair<QList<StaffProfile>, QList<StaffProfile>> out;
  for (const StaffProfile& member : staff) (member.type == StaffType::teacher ? out.first : out.second) << member;
  return out;
}

// Lets a bare layout be added where a widget is expected; setLayout makes the box its owner.
QWidget* boxOf(QLayout* layout) {
  auto* box = new QWidget;
  box->setLayout(layout);
  return box;
}

}  // namespace

QWidget* PersonnelBulkImportPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new PersonnelBulkImportPage(container, state.extra);
}

PersonnelBulkImportPage::PersonnelBulkImportPage(kit::ProviderContainer& container, QVariant passedSchool,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("personnelBulkImportPage"));
  m_schoolId = BulkImportParts::schoolOf(container, passedSchool);
  // A denied page never runs _build, so its tabs, areas and streams do not exist. showEvent tests
  // m_denied before it loads the lists.
  m_denied = !admitsPersonnelImport(container.read(currentUserProvider).role);
  if (m_denied) {
    BulkImportParts::fillDenied(this, container);
    return;
  }
  _build();
}

// The order matters: the tab builders create the areas and history lists, the render methods fill
// them, and the streams are listened to last, when their handlers have something to fill.
void PersonnelBulkImportPage::_build() {
  const QPointer<PersonnelBulkImportPage> self(this);
  QWidget* teachers = _kindTab(PersonnelImportKind::teacher);
  QWidget* staff = _kindTab(PersonnelImportKind::staff);
  QWidget* parents = _parentTab();
  QWidget* history = _historyTab();
  // The export tab has no builder of its own, since its whole content comes from _renderExport;
  // only the area is kept.
  BulkImportParts::TabColumn exports = BulkImportParts::tabColumn(QStringLiteral("personnelExportTab"));
  m_exportArea = exports.area;

  const AdminTabFrame::Parts parts =
      AdminTabFrame::fill(this, m_container, BiText(QStringLiteral("Bulk Import — Teacher / Staff / Parent")),
                          {{BiText(QStringLiteral("Teacher"), QStringLiteral("शिक्षक")), teachers},
                           {BiText(QStringLiteral("Staff"), QStringLiteral("कर्मचारी")), staff},
                           {BiText(QStringLiteral("Parent"), QStringLiteral("अभिभावक")), parents},
                           {BiText(QStringLiteral("History"), QStringLiteral("इतिहास")), history},
                           {BiText(QStringLiteral("Export"), QStringLiteral("निर्यात")), exports.view}},
                          {.name = QStringLiteral("personnelImport")});
  m_tabs = parts.tabs;
  // Index 4 is the Export tab in the list above: Teacher 0, Staff 1, Parent 2, History 3, Export
  // 4. A tab inserted before it has to change this number. Loading at each switch lets the export
  // follow imports made since the page was opened.
  connect(m_tabs, &QTabBar::currentChanged, this, [self](int index) {
    if (self && index == 4) kit::detached(loadLists(self), kPersonnelImportTag);
  });
  // The page is the connection's context object, so Qt ends the connection with it and the plain
  // `this` is never used afterwards.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    _renderImports();
    _renderExport();
  });
  _renderImports();
  _renderExport();
  // Empty feeds fill the two lists until the streams deliver their first event.
  _renderStaffHistory({});
  _renderParentHistory({});
  // The stream and its subscription are members, so that they last beyond this method and go with
  // the page.
  m_staffStream = m_container.read(staffImportHistoryServiceProvider).watchHistory(m_schoolId);
  m_staffSubscription = m_staffStream.listen([self](const StaffImportHistoryFeed& feed) {
    if (self) self->_renderStaffHistory(feed);
  });
  m_parentStream = m_container.read(parentImportHistoryServiceProvider).watchHistory(m_schoolId);
  m_parentSubscription = m_parentStream.listen([self](const ParentImportHistoryFeed& feed) {
    if (self) self->_renderParentHistory(feed);
  });
}

// Builds the fixed top of a teacher or staff tab and remembers the parts that change, the zip
// message and the area below it, under the kind's slot, where _renderKind finds them. `word`
// starts the names given to the widgets, which keeps the two tabs apart.
QWidget* PersonnelBulkImportPage::_kindTab(PersonnelImportKind kind) {
  const bool teacher = kind == PersonnelImportKind::teacher;
  const QString word = teacher ? QStringLiteral("teacher") : QStringLiteral("staff");
  const QPointer<PersonnelBulkImportPage> self(this);
  BulkImportParts::TabColumn tab = BulkImportParts::tabColumn(word + QStringLiteral("ImportTab"));
  tab.fixed->addWidget(BulkImportParts::templateCard(
      teacher ? BiText(QStringLiteral("Teacher Import"), QStringLiteral("शिक्षक आयात"))
              : BiText(QStringLiteral("Staff Import"), QStringLiteral("कर्मचारी आयात")),
      BiText(teacher ? QStringLiteral("Download Teacher Template") : QStringLiteral("Download Staff Template")),
      [self, kind] { kit::detached(downloadTemplate(self, kind), kPersonnelImportTag); },
      word + QStringLiteral("Template")));
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(AppSpace::m);
  // Stretch 1 here against 0 for the zip button: the upload button takes the spare width and the
  // other keeps its own.
  buttons->addWidget(BulkImportParts::fileButton(
                         BiText(QStringLiteral("Upload Excel/CSV")), AppIcons::upload,
                         [self, kind] { kit::detached(pickStaffFile(self, kind), kPersonnelImportTag); },
                         word + QStringLiteral("Upload")),
                     1);
  buttons->addWidget(BulkImportParts::fileButton(BiText(QStringLiteral("ZIP Photos")), AppIcons::folderOpen,
                                                 [self] { kit::detached(zipPhotos(self), kPersonnelImportTag); },
                                                 word + QStringLiteral("Zip")),
                     0);
  tab.fixed->addWidget(boxOf(buttons));
  // Has to be a reference: the pointers set through it must land in m_kindTabs, not in a copy.
  KindTab& parts = m_kindTabs[slot(kind)];
  parts.zip = BulkImportParts::zipMessage(word + QStringLiteral("ZipMessage"));
  tab.fixed->addWidget(parts.zip);
  parts.area = tab.area;
  return tab.view;
}

QWidget* PersonnelBulkImportPage::_parentTab() {
  const QPointer<PersonnelBulkImportPage> self(this);
  BulkImportParts::TabColumn tab = BulkImportParts::tabColumn(QStringLiteral("parentImportTab"));
  // The nullopt passed to downloadTemplate stands for the parent template, as parents have no
  // PersonnelImportKind.
  tab.fixed->addWidget(BulkImportParts::templateCard(
      BiText(QStringLiteral("Parent Import"), QStringLiteral("अभिभावक आयात")),
      BiText(QStringLiteral("Download Parent Template")),
      [self] { kit::detached(downloadTemplate(self, std::nullopt), kPersonnelImportTag); },
      QStringLiteral("parentTemplate")));
  auto* upload = BulkImportParts::fileButton(BiText(QStringLiteral("Upload Excel/CSV")), AppIcons::upload,
                                             [self] { kit::detached(pickParentFile(self), kPersonnelImportTag); },
                                             QStringLiteral("parentUpload"));
  tab.fixed->addWidget(upload);
  m_parentArea = tab.area;
  return tab.view;
}

// Creates the two history lists that _renderStaffHistory and _renderParentHistory fill without a
// null check, so it must run before either of them.
QWidget* PersonnelBulkImportPage::_historyTab() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("personnelHistoryTab"));
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_historyTabs = new QTabBar;
  m_historyTabs->setObjectName(QStringLiteral("personnelHistoryTabs"));
  m_historyTabs->setExpanding(false);
  m_historyTabs->setDrawBase(false);
  m_historyTabs->addTab(QStringLiteral("Staff/Teacher"));
  m_historyTabs->addTab(QStringLiteral("Parent"));
  column->addWidget(m_historyTabs);
  auto* lists = new QStackedWidget;
  const BiText empty(QStringLiteral("No import history"), QStringLiteral("कोई इतिहास नहीं"));
  BulkImportParts::TabColumn staff = BulkImportParts::tabColumn(QStringLiteral("staffHistoryList"));
  m_staffHistory = new BulkImportParts::HistoryList(empty, QStringLiteral("staffHistory"));
  staff.fixed->addWidget(m_staffHistory);
  BulkImportParts::TabColumn parents = BulkImportParts::tabColumn(QStringLiteral("parentHistoryList"));
  m_parentHistory = new BulkImportParts::HistoryList(empty, QStringLiteral("parentHistory"));
  parents.fixed->addWidget(m_parentHistory);
  lists->addWidget(staff.view);
  lists->addWidget(parents.view);
  // The tab index is used directly as the stack index, so the lists must be added in the order of
  // the tabs: staff 0, parents 1.
  connect(m_historyTabs, &QTabBar::currentChanged, lists, &QStackedWidget::setCurrentIndex);
  column->addWidget(lists, 1);
  return tab;
}

// Qt sends a show event whenever the widget becomes visible again, so the lists are fetched on a
// return to the page as well as on the first opening.
void PersonnelBulkImportPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_denied) kit::detached(loadLists(QPointer<PersonnelBulkImportPage>(this)), kPersonnelImportTag);
}

// For changes that concern the three import tabs at once, such as m_importing or the language. A
// change to one file renders only its own tab.
void PersonnelBulkImportPage::_renderImports() {
  _renderKind(PersonnelImportKind::teacher);
  _renderKind(PersonnelImportKind::staff);
  _renderParents();
}

// Builds the lower part of a tab afresh from m_kindFiles, m_zipMessage and m_importing. Whoever
// changes one of these has to call it, as nothing watches them.
void PersonnelBulkImportPage::_renderKind(PersonnelImportKind kind) {
  KindTab& tab = m_kindTabs[slot(kind)];
  if (!tab.area) return;
  // Comes before the test for a file, so that the result of a photo upload also shows on a tab
  // with no file loaded. An empty message hides the label.
  tab.zip->setText(BiText(m_zipMessage));
  tab.zip->setVisible(!m_zipMessage.isEmpty());
  QVBoxLayout* area = BulkImportParts::refill(tab.area);
  // Cleared before the early return, so that the tab keeps no pointer to the earlier button when
  // no file is loaded.
  tab.button = nullptr;
  const std::optional<StaffImportResult>& file = m_kindFiles[slot(kind)];
  if (!file) return;
  // Removed rows stay in the file with a flag, so the total and the preview are taken from the
  // active ones.
  const QList<StaffImportRow> active = file->activeRows();
  area->addWidget(BulkImportParts::summaryLine(
      BulkImportParts::summaryText(file->fileName, static_cast<int>(active.size()), file->validCount, file->errorCount)));
  area->addWidget(BulkImportParts::heading(
      BiText(QStringLiteral("Preview — tap row to edit"), QStringLiteral("पूर्वावलोकन"))));
  const QPointer<PersonnelBulkImportPage> self(this);
  // Editing waits for a dialog and so goes through a coroutine with the guarded pointer; removing
  // is done at once and can use `this`, as the tiles belong to the page.
  area->addWidget(BulkImportParts::previewTiles(
      firstTiles(active, &staffTile),
      [self, kind](int rowIndex) { kit::detached(editStaffRow(self, kind, rowIndex), kPersonnelImportTag); },
      [this, kind](int rowIndex) { removeStaffRow(kind, rowIndex); }));
  tab.button = new BulkImportParts::ImportButton(
      [self, kind] { kit::detached(importStaff(self, kind), kPersonnelImportTag); },
      kind == PersonnelImportKind::teacher ? QStringLiteral("importTeachers") : QStringLiteral("importStaff"));
  // The button counts valid rows, not the active ones: 50 rows of which 3 have errors give "Import
  // 47 Records".
  const QString count = QString::number(file->validCount);
  tab.button->show(m_importing ? BiText(QStringLiteral("Importing..."), QStringLiteral("आयात हो रहा है"))
                               : BiText(QStringLiteral("Import ") + count + QStringLiteral(" Records"),
                                        count + QStringLiteral(" रिकॉर्ड आयात")),
                   file->validCount > 0, m_importing);
  area->addWidget(tab.button);
}

// The parent counterpart of _renderKind, without a zip message. The nullopt in the summary leaves
// out the total, so only the valid and error counts are passed.
void PersonnelBulkImportPage::_renderParents() {
  if (!m_parentArea) return;
  QVBoxLayout* area = BulkImportParts::refill(m_parentArea);
  m_parentButton = nullptr;
  if (!m_parentFile) return;
  const QList<ParentImportRow> active = ImportRowCounts::active(m_parentFile->rows);
  area->addWidget(BulkImportParts::summaryLine(BulkImportParts::summaryText(
      m_parentFile->fileName, std::nullopt, m_parentFile->validCount, m_parentFile->errorCount)));
  const QPointer<PersonnelBulkImportPage> self(this);
  area->addWidget(BulkImportParts::previewTiles(
      firstTiles(active, &parentTile),
      [self](int rowIndex) { kit::detached(editParentRow(self, rowIndex), kPersonnelImportTag); },
      [this](int rowIndex) { removeParentRow(rowIndex); }));
  // The label keeps its count while an import runs; the running state is passed on separately
  // through m_importing.
  m_parentButton = new BulkImportParts::ImportButton(
      [self] { kit::detached(importParents(self), kPersonnelImportTag); }, QStringLiteral("importParents"));
  const QString count = QString::number(m_parentFile->validCount);
  m_parentButton->show(BiText(QStringLiteral("Import ") + count + QStringLiteral(" Parents"),
                              count + QStringLiteral(" अभिभावक")),
                       m_parentFile->validCount > 0, m_importing);
  area->addWidget(m_parentButton);
}

// Replaces the whole list of cards with each feed and passes the feed's error along with the
// batches it brought.
void PersonnelBulkImportPage::_renderStaffHistory(const StaffImportHistoryFeed& feed) {
  QList<QWidget*> cards;
  const QPointer<PersonnelBulkImportPage> self(this);
  for (const StaffImportBatch& batch : feed.batches) {
    // fromFirestore supplies "staff" only for a missing key, so an empty stored type is covered
    // here.
    const QString kind = batch.importType.isEmpty() ? QStringLiteral("STAFF") : batch.importType.toUpper();
    QString second = QStringLiteral("Failed: ") + QString::number(batch.failedCount);
    if (batch.rolledBack) second += QStringLiteral(" · Rolled back");
    // Left empty when there is nothing to undo: the batch is already rolled back or has no created
    // ids. Otherwise the action keeps its own copy of the batch, since the feed is only a
    // reference for this call.
    std::function<void()> undo;
    if (!batch.rolledBack && !batch.createdStaffIds.isEmpty())
      undo = [self, batch] { kit::detached(rollbackStaff(self, batch), kPersonnelImportTag); };
    // The title ends with created out of total: 48 created of 50 read "48/50".
    cards << BulkImportParts::historyCard(
        kind + QStringLiteral(" — ") + batch.uploadedByName + QStringLiteral(" — ") +
            QString::number(batch.successCount) + QStringLiteral("/") + QString::number(batch.totalRecords),
        {batch.fileName.value_or(QStringLiteral("Import")) + QStringLiteral(" · ") +
             BulkImportParts::uploadTime(batch.uploadedAt),
         second},
        std::move(undo), QStringLiteral("staffBatch_") + batch.id);
  }
  m_staffHistory->setCards(cards, feed.error);
}

void PersonnelBulkImportPage::_renderParentHistory(const ParentImportHistoryFeed& feed) {
  QList<QWidget*> cards;
  const QPointer<PersonnelBulkImportPage> self(this);
  for (const ParentImportBatch& batch : feed.batches) {
    QString line = batch.fileName.value_or(QStringLiteral("Import")) + QStringLiteral(" · ") +
                   BulkImportParts::uploadTime(batch.uploadedAt);
    // Parent batches have no failure line, so the mark goes on the line with the file name and
    // time.
    if (batch.rolledBack) line += QStringLiteral(" · Rolled back");
    std::function<void()> undo;
    if (!batch.rolledBack && !batch.createdParentIds.isEmpty())
      undo = [self, batch] { kit::detached(rollbackParents(self, batch), kPersonnelImportTag); };
    cards << BulkImportParts::historyCard(batch.uploadedByName + QStringLiteral(" — ") +
                                              QString::number(batch.successCount) + QStringLiteral("/") +
                                              QString::number(batch.totalRecords),
                                          {line}, std::move(undo), QStringLiteral("parentBatch_") + batch.id);
  }
  m_parentHistory->setCards(cards, feed.error);
}

// Works from m_staff and m_parents, which loadLists fills. Until its first run ends, the counts
// read 0 and the condition passed with each button is false.
void PersonnelBulkImportPage::_renderExport() {
  if (!m_exportArea) return;
  QVBoxLayout* area = BulkImportParts::refill(m_exportArea);
  const auto [teachers, others] = teachersAndOthers(m_staff);
  const QPointer<PersonnelBulkImportPage> self(this);
  // The outer lambda runs now and fixes the export kind; the one it returns runs at the click.
  const auto run = [self](Export kind) {
    return [self, kind] { kit::detached(exportList(self, kind), kPersonnelImportTag); };
  };
  area->addWidget(BulkImportParts::heading(BiText(QStringLiteral("Teachers: ") + QString::number(teachers.size()) +
                                                  QStringLiteral(" · Staff: ") + QString::number(others.size())),
                                           QStringLiteral("staffExportHeading")));
  BulkImportParts::addExportButtons(
      area, {{QStringLiteral("Export Teachers — Excel"), AppIcons::tableView, !teachers.isEmpty(),
              QStringLiteral("exportTeachers"), run(Export::teachersExcel)},
             {QStringLiteral("Export Staff — Excel"), AppIcons::tableView, !others.isEmpty(), QStringLiteral("exportStaff"),
              run(Export::staffExcel)},
             {QStringLiteral("Export All Staff — PDF"), AppIcons::pictureAsPdf, !m_staff.isEmpty(),
              QStringLiteral("exportStaffPdf"), run(Export::staffPdf)}});
  area->addWidget(new AppDivider);
  area->addWidget(BulkImportParts::heading(BiText(QStringLiteral("Parents: ") + QString::number(m_parents.size())),
                                           QStringLiteral("parentExportHeading")));
  BulkImportParts::addExportButtons(
      area, {{QStringLiteral("Export Parents — Excel"), AppIcons::tableView, !m_parents.isEmpty(),
              QStringLiteral("exportParents"), run(Export::parentsExcel)},
             {QStringLiteral("Export Parents — CSV"), AppIcons::document, !m_parents.isEmpty(),
              QStringLiteral("exportParentsCsv"), run(Export::parentsCsv)}});
}

// Flags the row instead of erasing it, so the others keep their place and validation passes over
// it. The remaining rows are not checked again here; a pick or an edit does that.
void PersonnelBulkImportPage::removeStaffRow(PersonnelImportKind kind, int rowIndex) {
  std::optional<StaffImportResult>& file = m_kindFiles[slot(kind)];
  if (!file) return;
  file = file->copyWith(withRow(file->rows, rowIndex, [](const StaffImportRow& r) { return r.copyWith({.removed = true}); }));
  _renderKind(kind);
}

void PersonnelBulkImportPage::removeParentRow(int rowIndex) {
  if (!m_parentFile) return;
  // The row is flagged and stays in the list, as in removeStaffRow.
  m_parentFile = m_parentFile->copyWith(
      withRow(m_parentFile->rows, rowIndex, [](const ParentImportRow& r) { return r.copyWith({.removed = true}); }));
  _renderParents();
}

QCoro::Task<> PersonnelBulkImportPage::downloadTemplate(QPointer<PersonnelBulkImportPage> page,
                                                        std::optional<PersonnelImportKind> kind) {
  if (!page) co_return;
  // The services are fetched before the first wait, so the page itself is needed again only to
  // show the outcome.
  StaffImportTemplateService& staff = page->m_container.read(staffImportTemplateServiceProvider);
  ParentImportTemplateService& parents = page->m_container.read(parentImportTemplateServiceProvider);
  try {
    ShareOutcome outcome;
    if (!kind) outcome = co_await parents.downloadTemplate();
    else if (*kind == PersonnelImportKind::teacher) outcome = co_await staff.downloadTeacherTemplate();
    else outcome = co_await staff.downloadStaffTemplate();
    // If the page was closed meanwhile the template has still been handled; only the message is
    // dropped.
    if (page) BulkImportParts::showExportOutcome(page, outcome.handedOver, outcome.path);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showExportFailure(page, personnelError(e));
  }
}

// Stores a file only after both the parsing and the check have succeeded, so a cancelled pick or a
// failed check leaves the file already on the tab in place.
QCoro::Task<> PersonnelBulkImportPage::pickStaffFile(QPointer<PersonnelBulkImportPage> page, PersonnelImportKind kind) {
  if (!page) co_return;
  StaffBulkImportService& service = page->m_container.read(staffBulkImportServiceProvider);
  // Copied before the first wait, so that the check uses the school the pick was started for.
  const QString school = page->m_schoolId;
  try {
    const std::optional<StaffImportResult> parsed = co_await service.pickAndParse(kind);
    if (!parsed || !page) co_return;
    const StaffImportResult checked = co_await service.validateForSchool(kind, parsed->rows, school);
    if (!page) co_return;
    // validateForSchool receives only the rows, so the file name is put back from the parsed
    // result; nullopt keeps the checked rows as they are.
    page->m_kindFiles[slot(kind)] = checked.copyWith(std::nullopt, parsed->fileName);
    page->_renderKind(kind);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, personnelError(e));
  }
}

QCoro::Task<> PersonnelBulkImportPage::editStaffRow(QPointer<PersonnelBulkImportPage> page, PersonnelImportKind kind,
                                                    int rowIndex) {
  if (!page || !page->m_kindFiles[slot(kind)]) co_return;
  // The edit applies to the file the tab showed when the dialog opened.
  const StaffImportResult shown = *page->m_kindFiles[slot(kind)];
  // A copy, because the dialog waits and the page's file can be replaced in the meantime.
  std::optional<StaffImportRow> row;
  for (const StaffImportRow& r : shown.rows) {
    if (r.rowIndex == rowIndex) row = r;
  }
  if (!row) co_return;
  // The answers come back by position: 0 is the name, 1 the employee ID, 2 the mobile. A field
  // added here needs its index in the copyWith below.
  QList<std::pair<QString, QString>> fields{{QStringLiteral("Name"), row->name},
                                            {QStringLiteral("Employee ID"), row->employeeId},
                                            {QStringLiteral("Mobile"), row->mobile}};
  const std::optional<QStringList> edited = co_await BulkImportParts::editRow(page, rowIndex, std::move(fields));
  if (!edited || !page) co_return;
  QList<StaffImportRow> rows = withRow(shown.rows, rowIndex, [&edited](const StaffImportRow& r) {
    return r.copyWith({.name = edited->value(0), .employeeId = edited->value(1), .mobile = edited->value(2)});
  });
  StaffBulkImportService& service = page->m_container.read(staffBulkImportServiceProvider);
  try {
    // The whole list is checked again, not just the edited row, because a new ID or mobile can
    // create or clear a duplicate on another row.
    const StaffImportResult checked = co_await service.validateForSchool(kind, std::move(rows), page->m_schoolId);
    if (!page) co_return;
    page->m_kindFiles[slot(kind)] = checked.copyWith(std::nullopt, shown.fileName);
    page->_renderKind(kind);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, personnelError(e));
  }
}

QCoro::Task<> PersonnelBulkImportPage::importStaff(QPointer<PersonnelBulkImportPage> page, PersonnelImportKind kind) {
  // m_importing also turns away a second press, or a press on another tab, while an import runs.
  // Once it is set, both the success and the failure path below must clear it, or no further
  // import could start.
  if (!page || !page->m_kindFiles[slot(kind)] || page->m_importing) co_return;
  page->m_importing = true;
  // Renders the three tabs, since the flag affects the import buttons on all of them.
  page->_renderImports();
  const AppUser user = page->m_container.read(currentUserProvider);
  StaffBulkImportService& service = page->m_container.read(staffBulkImportServiceProvider);
  // A copy, because rows can still be removed or another file picked while the import runs; the
  // service works on the list as it was at the press.
  const StaffImportResult file = *page->m_kindFiles[slot(kind)];
  try {
    // The rows go in as they stand, with removed and invalid ones included; this page does not
    // pick out those to be written.
    const StaffBulkImportFullResult result = co_await service.importRows(
        user.name, user.uid, file.fileName.value_or(QString()), kind, file.rows, page->m_schoolId);
    if (!page) co_return;
    page->m_importing = false;
    const QString created = QString::number(result.createResult.created);
    // The leading :: is needed, because inside a QWidget class a plain tr would find QObject::tr.
    AppSnackBar::show(page, ::tr(QStringLiteral("Import: ") + created + QStringLiteral(" created, ") +
                                     QString::number(result.provisioned) + QStringLiteral(" logins"),
                                 QStringLiteral("आयात: ") + created + QStringLiteral(" बनाए गए")));
    // Cleared only on success, so that another press cannot import the same rows again. After a
    // failure the file stays on the tab for another try.
    page->m_kindFiles[slot(kind)].reset();
    page->_renderImports();
  } catch (const std::exception& e) {
    if (!page) co_return;
    page->m_importing = false;
    page->_renderImports();
    BulkImportParts::showImportFailure(page, personnelError(e));
  }
}

// Takes the same path as pickStaffFile, with a single file slot since parents have no kinds.
QCoro::Task<> PersonnelBulkImportPage::pickParentFile(QPointer<PersonnelBulkImportPage> page) {
  if (!page) co_return;
  ParentBulkImportService& service = page->m_container.read(parentBulkImportServiceProvider);
  const QString school = page->m_schoolId;
  try {
    const std::optional<ParentImportResult> parsed = co_await service.pickAndParse();
    if (!parsed || !page) co_return;
    const ParentImportResult checked = co_await service.validateForSchool(parsed->rows, school);
    if (!page) co_return;
    page->m_parentFile = checked.copyWith(std::nullopt, parsed->fileName);
    page->_renderParents();
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, personnelError(e));
  }
}

QCoro::Task<> PersonnelBulkImportPage::editParentRow(QPointer<PersonnelBulkImportPage> page, int rowIndex) {
  if (!page || !page->m_parentFile) co_return;
  std::optional<ParentImportRow> row;
  for (const ParentImportRow& r : page->m_parentFile->rows) {
    if (r.rowIndex == rowIndex) row = r;
  }
  if (!row) co_return;
  // As in editStaffRow the answers are read by position: 0 parent name, 1 mobile, 2 admission
  // number.
  QList<std::pair<QString, QString>> fields{{QStringLiteral("Parent Name"), row->parentName},
                                            {QStringLiteral("Mobile"), row->mobile},
                                            {QStringLiteral("Admission No"), row->studentAdmissionNumber}};
  const std::optional<QStringList> edited = co_await BulkImportParts::editRow(page, rowIndex, std::move(fields));
  // Applied to the parent file loaded when the dialog closes, if one is.
  if (!edited || !page || !page->m_parentFile) co_return;
  // Fixes one state for the check, even if the page's file changes while it runs. A row number not
  // found in this file leaves its rows as they are, and they are just checked again.
  const ParentImportResult loaded = *page->m_parentFile;
  QList<ParentImportRow> rows = withRow(loaded.rows, rowIndex, [&edited](const ParentImportRow& r) {
    return r.copyWith(
        {.parentName = edited->value(0), .mobile = edited->value(1), .studentAdmissionNumber = edited->value(2)});
  });
  ParentBulkImportService& service = page->m_container.read(parentBulkImportServiceProvider);
  try {
    const ParentImportResult checked = co_await service.validateForSchool(std::move(rows), page->m_schoolId);
    if (!page) co_return;
    page->m_parentFile = checked.copyWith(std::nullopt, loaded.fileName);
    page->_renderParents();
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, personnelError(e));
  }
}

QCoro::Task<> PersonnelBulkImportPage::importParents(QPointer<PersonnelBulkImportPage> page) {
  // Tests the same flag as importStaff, so a parent import and a staff import cannot run at once
  // on this page.
  if (!page || !page->m_parentFile || page->m_importing) co_return;
  page->m_importing = true;
  page->_renderImports();
  const AppUser user = page->m_container.read(currentUserProvider);
  ParentBulkImportService& service = page->m_container.read(parentBulkImportServiceProvider);
  const ParentImportResult file = *page->m_parentFile;
  try {
    const ParentBulkImportFullResult result = co_await service.importRows(
        user.name, user.uid, file.fileName.value_or(QString()), file.rows, page->m_schoolId);
    if (!page) co_return;
    page->m_importing = false;
    // The numbers are records created and logins made, not a part of a total: "Parents imported:
    // 40 / 38 logins" means 40 records and 38 logins.
    AppSnackBar::show(page, QStringLiteral("Parents imported: ") + QString::number(result.createResult.created) +
                                QStringLiteral(" / ") + QString::number(result.provisioned) +
                                QStringLiteral(" logins"));
    page->m_parentFile.reset();
    page->_renderImports();
  } catch (const std::exception& e) {
    if (!page) co_return;
    page->m_importing = false;
    page->_renderImports();
    BulkImportParts::showImportFailure(page, personnelError(e));
  }
}

// One photo upload serves teachers and staff together. There is a single m_zipMessage, so both
// tabs are rendered whenever it changes.
QCoro::Task<> PersonnelBulkImportPage::zipPhotos(QPointer<PersonnelBulkImportPage> page) {
  if (!page) co_return;
  // Cleared first, so that the previous result does not stay on show while this upload runs or
  // after it fails.
  page->m_zipMessage.clear();
  page->_renderKind(PersonnelImportKind::teacher);
  page->_renderKind(PersonnelImportKind::staff);
  StaffPhotoUploadService& photos = page->m_container.read(staffPhotoUploadServiceProvider);
  try {
    const StaffPhotoUploadResult result = co_await photos.bulkUploadZip(page->m_schoolId);
    if (!page) co_return;
    page->m_zipMessage = QStringLiteral("ZIP Photos: ") + QString::number(result.uploaded) +
                         QStringLiteral(" uploaded, ") + QString::number(result.failed) + QStringLiteral(" failed");
    page->_renderKind(PersonnelImportKind::teacher);
    page->_renderKind(PersonnelImportKind::staff);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, personnelError(e));
  }
}

// The batch comes by value, because a new feed can replace the history while the question is open.
// The page does not touch the list afterwards: the batch's new state arrives through the stream
// subscribed in _build.
QCoro::Task<> PersonnelBulkImportPage::rollbackStaff(QPointer<PersonnelBulkImportPage> page, StaffImportBatch batch) {
  if (!page) co_return;
  // The question counts the recorded ids; the message afterwards gives the number the service
  // reports as deleted, which can differ.
  const bool confirmed = co_await BulkImportParts::confirmRollback(
      page, QStringLiteral("Delete ") + QString::number(batch.createdStaffIds.size()) +
                QStringLiteral(" imported records?"));
  if (!confirmed || !page) co_return;
  StaffBulkImportService& service = page->m_container.read(staffBulkImportServiceProvider);
  try {
    const int removed = co_await service.rollbackBatch(batch, page->m_schoolId);
    if (page) AppSnackBar::show(page, QStringLiteral("Rolled back ") + QString::number(removed) + QStringLiteral(" records"));
  } catch (const std::exception& e) {
    if (page) AppSnackBar::show(page, personnelError(e), {.background = AppColors::color(AppColors::danger)});
  }
}

QCoro::Task<> PersonnelBulkImportPage::rollbackParents(QPointer<PersonnelBulkImportPage> page,
                                                       ParentImportBatch batch) {
  if (!page) co_return;
  // Nothing has been changed at this point, so a refusal, or a page closed during the question,
  // ends without effect.
  const bool confirmed = co_await BulkImportParts::confirmRollback(
      page, QStringLiteral("Delete ") + QString::number(batch.createdParentIds.size()) +
                QStringLiteral(" imported parents?"));
  if (!confirmed || !page) co_return;
  ParentBulkImportService& service = page->m_container.read(parentBulkImportServiceProvider);
  try {
    const int removed = co_await service.rollbackBatch(batch, page->m_schoolId);
    if (page) AppSnackBar::show(page, QStringLiteral("Rolled back ") + QString::number(removed) + QStringLiteral(" parents"));
  } catch (const std::exception& e) {
    if (page) AppSnackBar::show(page, personnelError(e), {.background = AppColors::color(AppColors::danger)});
  }
}

// Reads staff and parents one after the other, each in its own try, so a failure of one still lets
// the other through. The results wait in locals and are stored together, so the export tab is
// rendered once with both.
QCoro::Task<> PersonnelBulkImportPage::loadLists(QPointer<PersonnelBulkImportPage> page) {
  if (!page) co_return;
  StaffFirestoreService& staff = page->m_container.read(staffFirestoreServiceProvider);
  ParentFirestoreService& parents = page->m_container.read(parentFirestoreServiceProvider);
  const QString school = page->m_schoolId;
  QList<StaffProfile> members;
  QList<ParentProfile> family;
  try {
    members = co_await staff.fetchStaff(school);
  } catch (const std::exception&) {
    // The service answers its cached list itself; anything else counts as none.
  }
  try {
    family = co_await parents.fetchParents(school);
  } catch (const std::exception&) {
    // A failed read counts as an empty list.
  }
  // One test is enough, because the page is not used during the two reads.
  if (!page) co_return;
  page->m_staff = std::move(members);
  page->m_parents = std::move(family);
  page->_renderExport();
}

QCoro::Task<> PersonnelBulkImportPage::exportList(QPointer<PersonnelBulkImportPage> page, Export kind) {
  if (!page) co_return;
  // The lists are copied before the first wait, so a loadLists that finishes meanwhile does not
  // change what is being exported.
  const auto [teachers, others] = teachersAndOthers(page->m_staff);
  const QList<StaffProfile> staff = page->m_staff;
  const QList<ParentProfile> parents = page->m_parents;
  StaffExportService& staffExports = page->m_container.read(staffExportServiceProvider);
  ParentExportService& parentExports = page->m_container.read(parentExportServiceProvider);
  try {
    ShareOutcome outcome;
    switch (kind) {
      // The title names both the sheet and the file: teachers pass "Teachers", other staff use the
      // default "Staff". The PDF gets the undivided list, teachers included.
      case Export::teachersExcel: outcome = co_await staffExports.exportExcel(teachers, QStringLiteral("Teachers")); break;
      case Export::staffExcel: outcome = co_await staffExports.exportExcel(others); break;
      case Export::staffPdf: outcome = co_await staffExports.exportPdf(staff); break;
      case Export::parentsExcel: outcome = co_await parentExports.exportExcel(parents); break;
      case Export::parentsCsv: outcome = co_await parentExports.exportCsv(parents); break;
    }
    if (page) BulkImportParts::showExportOutcome(page, outcome.handedOver, outcome.path);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showExportFailure(page, personnelError(e));
  }
}

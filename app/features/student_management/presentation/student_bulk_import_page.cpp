/*
 * Runs the bulk import page for students, with tabs for importing a file, looking through past
 * imports and exporting. Button handlers start detached coroutines that call the services, store
 * the outcome in members such as m_file, m_zipMessage and m_students, and then call the matching
 * _render method, which rebuilds its area from those members. The history tab is fed by a stream
 * instead. Since the page can be destroyed while a coroutine waits, the coroutines hold it through
 * a QPointer and test that pointer after an await before touching the page.
 */
#include "features/student_management/presentation/student_bulk_import_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/people/student_firestore_service.h"
#include "core/people/student_photo_upload_service.h"
#include "features/student_management/data/student_bulk_import_service.h"
#include "features/student_management/data/student_export_service.h"
#include "features/student_management/data/student_import_template_service.h"
#include "features/student_management/data/student_import_validator.h"
#include "features/student_management/presentation/widgets/bulk_import_parts.h"
#include "kit/async.h"
#include "kit/router.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kStudentImportTag = QStringLiteral("StudentBulkImportPage");

bool admitsStudentImport(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacherAdmin || role == UserRole::teacher;
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Builds one preview line, such as "Priya Sharma · Roll 1 · Class_8-A". The second line gives the
// admission number and parent mobile while the row has no errors, and otherwise the error messages
// joined by commas.
BulkImportParts::PreviewRow studentTile(const StudentImportRow& row) {
  const bool clean = row.errors.isEmpty();
  return {.rowIndex = row.rowIndex,
          .valid = row.isValid(),
          .title = row.name + QStringLiteral(" · Roll ") + row.rollNumber + QStringLiteral(" · ") + row.className +
                   QStringLiteral("-") + row.section,
          .subtitle = clean ? QStringLiteral("Adm: ") + row.admissionNumber + QStringLiteral(" · Parent: ") +
                                  row.parentMobile
                            : row.errors.join(QStringLiteral(", ")),
          .subtitleIsError = !clean};
}

}  // namespace

QWidget* StudentBulkImportPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  return new StudentBulkImportPage(container, state.extra);
}

StudentBulkImportPage::StudentBulkImportPage(kit::ProviderContainer& container, QVariant passedSchool,
                                             QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("studentBulkImportPage"));
  m_schoolId = BulkImportParts::schoolOf(container, passedSchool);
  // The role is read once, when the page is built. Any role not admitted gets the denied notice
  // and _build is skipped, so the tabs, the areas and the history subscription are never set up;
  // showEvent tests m_denied for the same reason.
  m_denied = !admitsStudentImport(container.read(currentUserProvider).role);
  if (m_denied) {
    BulkImportParts::fillDenied(this, container);
    return;
  }
  _build();
}

void StudentBulkImportPage::_build() {
  // The callbacks capture this guarded pointer by value. It turns null when the page is destroyed,
  // and the coroutines they start return at once in that case.
  const QPointer<StudentBulkImportPage> self(this);

  // Import tab.
  BulkImportParts::TabColumn import = BulkImportParts::tabColumn(QStringLiteral("studentImportTab"));
  import.fixed->addWidget(BulkImportParts::templateCard(
      BiText(QStringLiteral("Step 1: Download Template"), QStringLiteral("टेम्पलेट डाउनलोड")),
      BiText(QStringLiteral("Download Sample Excel"), QStringLiteral("नमूना Excel")),
      [self] { kit::detached(downloadTemplate(self), kStudentImportTag); }, QStringLiteral("studentTemplate")));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(AppSpace::m);
  buttons->addWidget(BulkImportParts::fileButton(BiText(QStringLiteral("Upload Excel/CSV")), AppIcons::upload,
                                                 [self] { kit::detached(pickFile(self), kStudentImportTag); },
                                                 QStringLiteral("uploadFile")),
                     1);
  buttons->addWidget(BulkImportParts::fileButton(BiText(QStringLiteral("ZIP Photos")), AppIcons::folderOpen,
                                                 [self] { kit::detached(zipPhotos(self), kStudentImportTag); },
                                                 QStringLiteral("zipPhotos")),
                     0);
  import.fixed->addLayout(buttons);
  m_zipText = BulkImportParts::zipMessage(QStringLiteral("zipMessage"));
  import.fixed->addWidget(m_zipText);
  m_fileArea = import.area;

  // History tab.
  BulkImportParts::TabColumn history = BulkImportParts::tabColumn(QStringLiteral("studentHistoryTab"));
  m_history = new BulkImportParts::HistoryList(
      BiText(QStringLiteral("No import history yet"), QStringLiteral("कोई इतिहास नहीं")),
      QStringLiteral("studentHistory"));
  history.fixed->addWidget(m_history);

  // Export tab.
  BulkImportParts::TabColumn exports = BulkImportParts::tabColumn(QStringLiteral("studentExportTab"));
  m_exportArea = exports.area;

  const AdminTabFrame::Parts parts = AdminTabFrame::fill(
      this, m_container, BiText(QStringLiteral("Bulk Student Import"), QStringLiteral("बल्क इम्पोर्ट")),
      {{BiText(QStringLiteral("Import"), QStringLiteral("आयात")), import.view},
       {BiText(QStringLiteral("History"), QStringLiteral("इतिहास")), history.view},
       {BiText(QStringLiteral("Export"), QStringLiteral("निर्यात")), exports.view}},
      {.name = QStringLiteral("studentImport")});
  m_tabs = parts.tabs;
  // Index 2 is the Export tab, the third in the list given to AdminTabFrame::fill; reordering the
  // tabs means changing this number. Opening it reads the students again, so the count and the
  // exports follow recent imports and rollbacks.
  connect(m_tabs, &QTabBar::currentChanged, this, [self](int index) {
    if (self && index == 2) kit::detached(loadStudents(self), kStudentImportTag);
  });
  // Texts built from counts follow the language switch.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    _renderImport();
    _renderExport();
  });

  _renderImport();
  // An empty feed fills the history tab until the stream delivers its first one.
  _renderHistory({});
  _renderExport();
  // Stream and subscription are kept in members because they have to outlast this method; later
  // feeds redraw the history through the callback.
  m_historyStream = m_container.read(studentImportHistoryServiceProvider).watchHistory(m_schoolId);
  m_historySubscription = m_historyStream.listen([self](const StudentImportHistoryFeed& feed) {
    if (self) self->_renderHistory(feed);
  });
}

void StudentBulkImportPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The student list is read again each time the page is shown.
  if (!m_denied) kit::detached(loadStudents(QPointer<StudentBulkImportPage>(this)), kStudentImportTag);
}

// Redraws the import tab from m_file, m_zipMessage and m_importing. Whatever changes one of these
// calls this method afterwards, as no widget here updates by itself.
void StudentBulkImportPage::_renderImport() {
  if (!m_fileArea) return;
  m_zipText->setText(BiText(m_zipMessage));
  m_zipText->setVisible(!m_zipMessage.isEmpty());
  QVBoxLayout* area = BulkImportParts::refill(m_fileArea);
  // The refilled area no longer holds the old button, so the pointer is cleared before the early
  // return; without a loaded file it stays null.
  m_importButton = nullptr;
  if (!m_file) return;
  const QList<StudentImportRow> active = m_file->activeRows();
  area->addWidget(BulkImportParts::summaryLine(BulkImportParts::summaryText(
      m_file->fileName, static_cast<int>(active.size()), m_file->validCount, m_file->errorCount)));
  QStringList issues;
  // The report is computed afresh from the active rows at each redraw, so a removed row also drops
  // out of its repeat checks.
  for (const ImportValidationIssue& issue : StudentImportValidator::validateAll(active)) issues << issue.message;
  if (QWidget* report = BulkImportParts::validationReport(issues)) area->addWidget(report);
  area->addWidget(BulkImportParts::heading(
      BiText(QStringLiteral("Preview — tap row to edit"), QStringLiteral("पूर्वावलोकन"))));
  QList<BulkImportParts::PreviewRow> tiles;
  for (const StudentImportRow& row : active) {
    // The limit holds for the tiles alone; the summary and the report above cover all active rows.
    if (tiles.size() >= BulkImportParts::kPreviewTiles) break;
    tiles << studentTile(row);
  }
  area->addWidget(BulkImportParts::previewTiles(
      tiles, [this](int rowIndex) { _openEditor(rowIndex); }, [this](int rowIndex) { removeRow(rowIndex); }));
  const QPointer<StudentBulkImportPage> self(this);
  m_importButton = new BulkImportParts::ImportButton(
      [self] { kit::detached(importFile(self), kStudentImportTag); }, QStringLiteral("importStudents"));
  const QString count = QString::number(m_file->validCount);
  // The label counts the valid rows, so a validCount of 12 reads "Import 12 Students". While an
  // import runs the busy text replaces it, and a validCount of 0 makes the condition passed along
  // false.
  m_importButton->show(m_importing ? BiText(QStringLiteral("Importing..."), QStringLiteral("आयात हो रहा है"))
                                   : BiText(QStringLiteral("Import ") + count + QStringLiteral(" Students"),
                                            count + QStringLiteral(" छात्र आयात")),
                       m_file->validCount > 0, m_importing);
  area->addWidget(m_importButton);
}

void StudentBulkImportPage::_renderHistory(const StudentImportHistoryFeed& feed) {
  m_batches = feed.batches;
  QList<QWidget*> cards;
  const QPointer<StudentBulkImportPage> self(this);
  for (const StudentImportBatch& batch : feed.batches) {
    QString second = QStringLiteral("Failed: ") + QString::number(batch.failedCount);
    if (batch.rolledBack) second += QStringLiteral(" · Rolled back");
    std::function<void()> undo;
    // `undo` stays empty for a batch already rolled back or one without created ids, since there
    // is nothing left to delete. The lambda copies the batch, so it does not depend on the feed
    // that delivered it.
    if (!batch.rolledBack && !batch.createdStudentIds.isEmpty())
      undo = [self, batch] { kit::detached(rollback(self, batch), kStudentImportTag); };
    cards << BulkImportParts::historyCard(
        batch.uploadedByName + QStringLiteral(" — ") + QString::number(batch.successCount) + QStringLiteral("/") +
            QString::number(batch.totalStudents),
        {batch.fileName.value_or(QStringLiteral("Import")) + QStringLiteral(" · ") +
             BulkImportParts::uploadTime(batch.uploadedAt),
         second},
        std::move(undo), QStringLiteral("batch_") + batch.id);
  }
  m_history->setCards(cards, feed.error);
}

void StudentBulkImportPage::_renderExport() {
  if (!m_exportArea) return;
  QVBoxLayout* area = BulkImportParts::refill(m_exportArea);
  // Before the first load, and after a failed one, the list is empty: the heading says 0 students
  // and `any` is false for all three buttons.
  const QString count = QString::number(m_students.size());
  area->addWidget(BulkImportParts::heading(BiText(count + QStringLiteral(" students"), QStringLiteral("छात्र")),
                                           QStringLiteral("exportHeading")));
  const bool any = !m_students.isEmpty();
  const QPointer<StudentBulkImportPage> self(this);
  const auto run = [self](Export kind) {
    return [self, kind] { kit::detached(exportStudents(self, kind), kStudentImportTag); };
  };
  BulkImportParts::addExportButtons(
      area, {{QStringLiteral("Export All — Excel"), AppIcons::tableView, any, QStringLiteral("exportExcel"),
              run(Export::excel)},
             {QStringLiteral("Export All — CSV"), AppIcons::document, any, QStringLiteral("exportCsv"), run(Export::csv)},
             {QStringLiteral("Export All — PDF"), AppIcons::pictureAsPdf, any, QStringLiteral("exportPdf"),
              run(Export::pdf)}});
}

// Marks the row as removed instead of erasing it, so the other rows keep their places and their
// rowIndex, by which the tiles and the editor find them.
void StudentBulkImportPage::removeRow(int rowIndex) {
  if (!m_file) return;
  QList<StudentImportRow> rows = m_file->rows;
  for (StudentImportRow& row : rows) {
    if (row.rowIndex == rowIndex) row = row.copyWith({.removed = true});
  }
  // The changed rows go back through copyWith and then a redraw, which leaves the removed row out
  // because it draws activeRows alone.
  m_file = m_file->copyWith(std::move(rows));
  _renderImport();
}

void StudentBulkImportPage::_openEditor(int rowIndex) {
  kit::detached(editRow(QPointer<StudentBulkImportPage>(this), rowIndex), kStudentImportTag);
}

// The template comes from fixed lists, so this works without a loaded file or a student list. The
// outcome's path and handedOver flag decide what the user is told; an exception becomes a failure
// message.
QCoro::Task<> StudentBulkImportPage::downloadTemplate(QPointer<StudentBulkImportPage> page) {
  if (!page) co_return;
  StudentImportTemplateService& templates = page->m_container.read(studentImportTemplateServiceProvider);
  try {
    const ShareOutcome outcome = co_await templates.downloadSampleTemplate();
    if (page) BulkImportParts::showExportOutcome(page, outcome.handedOver, outcome.path);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showExportFailure(page, errorText(e));
  }
}

QCoro::Task<> StudentBulkImportPage::pickFile(QPointer<StudentBulkImportPage> page) {
  if (!page) co_return;
  StudentBulkImportService& service = page->m_container.read(studentBulkImportServiceProvider);
  const QString school = page->m_schoolId;
  try {
    const std::optional<StudentImportResult> parsed = co_await service.pickAndParse();
    // No result from pickAndParse ends the run silently, and a file loaded earlier stays as it is.
    if (!parsed || !page) co_return;
    const StudentImportResult checked = co_await service.validateForSchool(parsed->rows, school);
    if (!page) co_return;
    // m_file is replaced once both the parsing and the school check have succeeded; an exception
    // in either leaves the previous file in place. The file name is carried over from the parsed
    // result to the checked one.
    page->m_file = checked.copyWith(std::nullopt, parsed->fileName);
    page->_renderImport();
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, errorText(e));
  }
}

// Works in two stages around the dialog: it looks up the row to fill the fields, then looks it up
// again by rowIndex in the file loaded by then. An index that no row has ends the call before a
// dialog opens.
QCoro::Task<> StudentBulkImportPage::editRow(QPointer<StudentBulkImportPage> page, int rowIndex) {
  if (!page || !page->m_file) co_return;
  std::optional<StudentImportRow> shown;
  for (const StudentImportRow& row : page->m_file->rows) {
    if (row.rowIndex == rowIndex) shown = row;
  }
  if (!shown) co_return;
  // The order of these fields fixes the meaning of the answer: index 0 is the name, 1 the roll
  // number and 2 the parent mobile.
  QList<std::pair<QString, QString>> fields{{QStringLiteral("Name"), shown->name},
                                            {QStringLiteral("Roll"), shown->rollNumber},
                                            {QStringLiteral("Parent Mobile"), shown->parentMobile}};
  const std::optional<QStringList> edited = co_await BulkImportParts::editRow(page, rowIndex, std::move(fields));
  // The edit goes to the file loaded now, if one still is.
  if (!edited || !page || !page->m_file) co_return;
  QList<StudentImportRow> rows = page->m_file->rows;
  for (StudentImportRow& row : rows) {
    // The values are picked by position, so roll number comes from index 1 and parent mobile from
    // 2. The initialisers themselves must follow the declaration order of the members, which is
    // why parentMobile stands before rollNumber.
    if (row.rowIndex == rowIndex)
      row = row.copyWith({.name = edited->value(0), .parentMobile = edited->value(2), .rollNumber = edited->value(1)});
  }
  const std::optional<QString> fileName = page->m_file->fileName;
  StudentBulkImportService& service = page->m_container.read(studentBulkImportServiceProvider);
  try {
    // All rows are checked again, not just the edited one, because a new roll number can cause or
    // clear a repeat in another row.
    const StudentImportResult checked = co_await service.validateForSchool(std::move(rows), page->m_schoolId);
    if (!page) co_return;
    page->m_file = checked.copyWith(std::nullopt, fileName);
    page->_renderImport();
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, errorText(e));
  }
}

// Imports the loaded file and reports the numbers of students, logins and photos. m_importing
// guards the run: a second call returns at once while it is set, so both the success and the
// failure path must clear it before they redraw, or the button would stay busy.
QCoro::Task<> StudentBulkImportPage::importFile(QPointer<StudentBulkImportPage> page) {
  if (!page || !page->m_file || page->m_importing) co_return;
  page->m_importing = true;
  page->_renderImport();
  const AppUser user = page->m_container.read(currentUserProvider);
  StudentBulkImportService& service = page->m_container.read(studentBulkImportServiceProvider);
  // A copy is taken because m_file can change during the await, for example when a row is removed
  // in the preview; the import goes on with the rows as they were at the start.
  const StudentImportResult file = *page->m_file;
  try {
    // All rows are handed over, removed ones and those with errors included; this page does no
    // filtering of its own. A file without a name is passed with an empty one.
    const BulkImportFullResult result = co_await service.importRows(
        user.name, user.uid, file.fileName.value_or(QString()), file.rows, page->m_schoolId);
    if (!page) co_return;
    page->m_importing = false;
    const QString created = QString::number(result.createResult.created);
    AppSnackBar::show(page, ::tr(QStringLiteral("Import complete: ") + created + QStringLiteral(" students, ") +
                                     QString::number(result.provisioned) + QStringLiteral(" logins, ") +
                                     QString::number(result.photos) + QStringLiteral(" photos"),
                                 QStringLiteral("आयात पूर्ण: ") + created + QStringLiteral(" छात्र")));
    // Dropping the file empties the preview, so the same rows cannot be imported a second time
    // with another click.
    page->m_file.reset();
    page->_renderImport();
  } catch (const std::exception& e) {
    if (!page) co_return;
    // Here the file stays loaded, so the user can correct rows or start the import again.
    page->m_importing = false;
    page->_renderImport();
    BulkImportParts::showImportFailure(page, errorText(e));
  }
}

QCoro::Task<> StudentBulkImportPage::zipPhotos(QPointer<StudentBulkImportPage> page) {
  if (!page) co_return;
  // The old result is cleared and hidden before the upload starts. After a failure the line stays
  // hidden, and the error is shown separately.
  page->m_zipMessage.clear();
  page->_renderImport();
  StudentPhotoUploadService& photos = page->m_container.read(studentPhotoUploadServiceProvider);
  try {
    const PhotoUploadResult result = co_await photos.bulkUploadZip(page->m_schoolId);
    if (!page) co_return;
    page->m_zipMessage = QStringLiteral("ZIP Photos: ") + QString::number(result.uploaded) +
                         QStringLiteral(" uploaded, ") + QString::number(result.failed) + QStringLiteral(" failed");
    page->_renderImport();
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showReadFailure(page, errorText(e));
  }
}

// Takes the batch by value, as the history may be redrawn while the dialog is open and the card
// that started this may be gone by then.
QCoro::Task<> StudentBulkImportPage::rollback(QPointer<StudentBulkImportPage> page, StudentImportBatch batch) {
  if (!page) co_return;
  const bool confirmed = co_await BulkImportParts::confirmRollback(
      page, QStringLiteral("Delete ") + QString::number(batch.createdStudentIds.size()) +
                QStringLiteral(" imported students?"));
  if (!confirmed || !page) co_return;
  StudentBulkImportService& service = page->m_container.read(studentBulkImportServiceProvider);
  try {
    // Nothing here changes the card; the history is redrawn when the stream delivers a new feed.
    const int removed = co_await service.rollbackBatch(batch, page->m_schoolId);
    if (page) AppSnackBar::show(page, QStringLiteral("Rolled back ") + QString::number(removed) + QStringLiteral(" students"));
  } catch (const std::exception& e) {
    if (page) AppSnackBar::show(page, errorText(e), {.background = AppColors::color(AppColors::danger)});
  }
}

QCoro::Task<> StudentBulkImportPage::loadStudents(QPointer<StudentBulkImportPage> page) {
  if (!page) co_return;
  StudentFirestoreService& students = page->m_container.read(studentFirestoreServiceProvider);
  QList<StudentProfile> list;
  try {
    list = co_await students.fetchStudents(page->m_schoolId);
  } catch (const std::exception&) {
    // A failed read counts as an empty list.
  }
  if (!page) co_return;
  // The list is replaced even after a failed read, so students from an earlier load do not remain
  // on offer for export.
  page->m_students = std::move(list);
  page->_renderExport();
}

QCoro::Task<> StudentBulkImportPage::exportStudents(QPointer<StudentBulkImportPage> page, Export kind) {
  if (!page || page->m_students.isEmpty()) co_return;
  StudentExportService& exports = page->m_container.read(studentExportServiceProvider);
  // Exports a copy, since loadStudents may replace m_students while the file is being written.
  const QList<StudentProfile> students = page->m_students;
  try {
    ShareOutcome outcome;
    switch (kind) {
      case Export::excel: outcome = co_await exports.exportExcel(students); break;
      case Export::csv: outcome = co_await exports.exportCsv(students); break;
      case Export::pdf: outcome = co_await exports.exportPdf(students); break;
    }
    if (page) BulkImportParts::showExportOutcome(page, outcome.handedOver, outcome.path);
  } catch (const std::exception& e) {
    if (page) BulkImportParts::showExportFailure(page, errorText(e));
  }
}

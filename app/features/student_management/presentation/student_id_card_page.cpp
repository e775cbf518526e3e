/*
 * Shows one student's ID card as a PDF preview and lets the card be saved, printed or shared. The
 * constructor builds the widgets and starts a coroutine that reads the school, builds the PDF and
 * moves a stacked layout from its loading view to a message or the preview. The three app bar
 * buttons don't use the preview's bytes: each reads the school and builds the PDF again, so they
 * work before the preview is ready. The coroutines hold the page through a QPointer, which turns
 * null when the page is destroyed, and test it before they touch the page again after a wait.
 */
#include "features/student_management/presentation/student_id_card_page.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/printing.h"
#include "engine/plugins/study_pdf_viewer.h"
#include "features/student_management/data/student_id_card_service.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/segmented_choice.h"

#include <QDir>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kIdCardTag = QStringLiteral("StudentIdCardPage");
const QString kA4 = QStringLiteral("A4");
const QString kLetter = QStringLiteral("Letter");

// Goes with the shared file, both from the share button and from the snack bar that follows a
// download.
QString shareText(const StudentProfile& student) {
  return QStringLiteral("ID Card — ") + student.name;
}

}  // namespace

// Expects a map with "schoolId" and "student". An extra that is no map reads as an empty one, and
// a student stored under another type is not converted: the page then gets a default
// StudentProfile and an empty school id.
QWidget* StudentIdCardPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  const QVariantMap map = state.extra.toMap();
  StudentProfile student;
  const QVariant stored = map.value(QStringLiteral("student"));
  if (stored.metaType() == QMetaType::fromType<StudentProfile>()) student = stored.value<StudentProfile>();
  return new StudentIdCardPage(container, map.value(QStringLiteral("schoolId")).toString(), student);
}

StudentIdCardPage::StudentIdCardPage(kit::ProviderContainer& container, QString schoolId,
                                     StudentProfile student, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_schoolId(std::move(schoolId)),
      m_student(std::move(student)) {
  setObjectName(QStringLiteral("studentIdCardPage"));
  _build();
}

// Defined here, where QTemporaryFile is a complete type; the header only declares it, and the
// unique_ptr member could not be destroyed there.
StudentIdCardPage::~StudentIdCardPage() = default;

void StudentIdCardPage::_build() {
  // The button callbacks capture this pointer, so a coroutine started by a tap can tell later that
  // the page is gone.
  QPointer<StudentIdCardPage> self(this);
  auto* download = AppBarActions::text(
      BiText(QStringLiteral("Download"), QStringLiteral("डाउनलोड")),
      [self] { kit::detached(StudentIdCardPage::download(self), kIdCardTag); }, AppIcons::download);
  download->setObjectName(QStringLiteral("idCardDownload"));
  auto* printButton = AppBarActions::text(
      BiText(QStringLiteral("Print"), QStringLiteral("प्रिंट")),
      [self] { kit::detached(StudentIdCardPage::print(self), kIdCardTag); }, AppIcons::document);
  printButton->setObjectName(QStringLiteral("idCardPrint"));
  auto* shareButton = AppBarActions::text(
      BiText(QStringLiteral("Share"), QStringLiteral("शेयर")),
      [self] { kit::detached(StudentIdCardPage::share(self), kIdCardTag); }, AppIcons::share);
  shareButton->setObjectName(QStringLiteral("idCardShare"));

  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("idCard"));
  m_loading = states.loading;
  m_message = states.message;
  m_messageBox = states.messageBox;

  m_preview = new QWidget;
  m_preview->setObjectName(QStringLiteral("idCardPreview"));
  auto* column = new QVBoxLayout(m_preview);
  column->setContentsMargins(AppSpace::l, AppSpace::m, AppSpace::l, AppSpace::m);
  column->setSpacing(AppSpace::m);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new AppText(BiText(StudentIdCardService::fileName(m_student)),
                             {.role = AppType::label,
                              .color = AppColors::secondaryText,
                              .wrap = false,
                              .name = QStringLiteral("idCardFileName")}),
                 1);
  // A4 is selected from the start, which matches the preview loaded at the end of this method.
  m_formats = new SegmentedChoice({{kA4, BiText(kA4)}, {kLetter, BiText(kLetter)}}, kA4,
                                  [this](const QString& value) { choosePageFormat(value); });
  m_formats->setObjectName(QStringLiteral("idCardPageFormat"));
  bar->addWidget(m_formats);
  column->addLayout(bar);
  // The viewer is a plugin and can be absent. m_view then stays null, a message takes its place,
  // and the PDF is still built so that previewBytes() has content.
  if (auto* viewer = m_container.read(appPluginsProvider).find<engine::StudyPdfViewer>()) {
    m_view = viewer->createView(m_preview);
    m_view->setObjectName(QStringLiteral("idCardPdfView"));
    column->addWidget(m_view, 1);
  } else {
    column->addWidget(new PageMessage(BiText(QStringLiteral("PDF preview is not available"),
                                             QStringLiteral("PDF पूर्वावलोकन उपलब्ध नहीं है"))),
                      1);
  }
  m_views->addWidget(m_preview);

  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("ID Card"), QStringLiteral("आईडी कार्ड")),
                        body, {.actions = {download, printButton, shareButton}});
  // The loading view has to be set before the coroutine starts: a QCoro task runs at once up to
  // its first suspension, and setting the view afterwards could cover a result already shown.
  m_views->setCurrentWidget(m_loading);
  kit::detached(_loadPreview(self), kIdCardTag);
}

bool StudentIdCardPage::isLoading() const {
  return m_views->currentWidget() == m_loading;
}

// The message widget keeps its last text after a preview has replaced it, so the current view
// decides whether that text counts.
QString StudentIdCardPage::messageText() const {
  return m_views->currentWidget() == m_messageBox ? m_message->text() : QString();
}

QString StudentIdCardPage::pageFormat() const {
  return m_formats->selected();
}

// A value other than the two offered, say "Legal", changes nothing. An accepted one resets m_ready
// but leaves the present view up until the new PDF is built, so isLoading() does not turn true
// again.
void StudentIdCardPage::choosePageFormat(const QString& format) {
  if (format != kA4 && format != kLetter) return;
  m_formats->setSelected(format);
  m_ready = false;
  // The card is laid out for A4 alone: another sheet is offered but gets the A4 page.
  kit::detached(_loadPreview(QPointer<StudentIdCardPage>(this)), kIdCardTag);
}

// Failures end here as an empty result, which leaves callers one test for a missing school and a
// failed read. The page is not used after the wait, so callers must test their own pointer before
// going on.
QCoro::Task<std::optional<School>> StudentIdCardPage::_school(QPointer<StudentIdCardPage> page) {
  if (!page) co_return std::nullopt;
  std::optional<School> school;
  try {
    school = co_await page->m_container.read(schoolFirestoreServiceProvider).getSchool(page->m_schoolId);
  } catch (...) {
    school.reset();
  }
  co_return school;
}

QCoro::Task<> StudentIdCardPage::_loadPreview(QPointer<StudentIdCardPage> page) {
  const std::optional<School> school = co_await _school(page);
  if (!page) co_return;
  if (!school) {
    page->m_ready = true;
    page->m_message->setText(BiText(QStringLiteral("School not found"), QStringLiteral("स्कूल नहीं मिला")));
    page->m_views->setCurrentWidget(page->m_messageBox);
    co_return;
  }
  const StudentIdCardService& cards = page->m_container.read(studentIdCardServiceProvider);
  QByteArray bytes;
  // The error is kept as text and shown below, after the check that the page still exists.
  QString failure;
  try {
    bytes = co_await cards.buildIdCardPdf(*school, page->m_student);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  if (!page) co_return;
  // Set on failure as well as on success, so code waiting for isPreviewReady() does not wait
  // forever on a card that can't be built.
  page->m_ready = true;
  if (!failure.isEmpty()) {
    page->m_message->setText(BiText(QStringLiteral("Error: ") + failure));
    page->m_views->setCurrentWidget(page->m_messageBox);
    co_return;
  }
  page->_showPreview(bytes);
}

// The bytes are stored and the view is switched before the viewer is needed, so both happen
// without the viewer plugin too.
void StudentIdCardPage::_showPreview(const QByteArray& bytes) {
  m_previewBytes = bytes;
  m_views->setCurrentWidget(m_preview);
  if (!m_view) return;
  // The viewer opens files: the preview's bytes live in a temporary file of the page's own.
  auto file =
      std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("lumora_id_card_XXXXXX.pdf")));
  // The viewer reads by path, so buffered bytes must reach the disk first; hence the flush. If
  // opening, a full write or the flush fails, the local object goes out of scope, its file is
  // removed and the viewer is not called.
  if (!file->open() || file->write(bytes) != bytes.size() || !file->flush()) return;
  const QString path = file->fileName();
  // QTemporaryFile deletes its file when destroyed, so the page must own it for as long as the
  // viewer may read it. The assignment also removes the file of the previous preview.
  m_previewFile = std::move(file);
  m_view->open(path);
}

QCoro::Task<> StudentIdCardPage::download(QPointer<StudentIdCardPage> page) {
  const std::optional<School> school = co_await _school(page);
  if (!page || !school) co_return;
  const StudentProfile student = page->m_student;
  QString path;
  QString failure;
  try {
    const QByteArray bytes =
        co_await page->m_container.read(studentIdCardServiceProvider).buildIdCardPdf(*school, student);
    // Dividing microseconds by 1000 gives milliseconds: 1700000000123456 becomes 1700000000123.
    // The number keeps a later download from reusing the name of an earlier one, whereas share()
    // uses the plain file name.
    const QString name = QStringLiteral("ID_") + student.studentIdCode + QLatin1Char('_') +
                         QString::number(kit::Clock::instance().nowMicros() / 1000) + QStringLiteral(".pdf");
    path = co_await ErpExportService::savePdfBytes(bytes, name);
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // If the page closed meanwhile, the saved file stays and just the message is dropped.
  if (!page) co_return;
  if (!failure.isEmpty()) {
    AppSnackBar::show(page, QStringLiteral("Error: ") + failure,
                      {.background = AppColors::color(AppColors::danger)});
    co_return;
  }
  // Path and text are captured by value below, because the snack bar's Share action can run after
  // this coroutine has ended.
  const QString text = shareText(student);
  AppSnackBar::show(
      page, ::tr(QStringLiteral("PDF saved: ") + path, QStringLiteral("PDF सहेजा: ") + path),
      {.action = SnackBarAction{BiText(QStringLiteral("Share"), QStringLiteral("शेयर")), [path, text] {
                                  kit::detached(ErpExportService::shareFile(path, text), kIdCardTag);
                                }}});
}

// Ends without a message when the school is missing, the PDF can't be built or no printing plugin
// is present. The print result passed to the callback is ignored.
QCoro::Task<> StudentIdCardPage::print(QPointer<StudentIdCardPage> page) {
  const std::optional<School> school = co_await _school(page);
  if (!page || !school) co_return;
  const StudentProfile student = page->m_student;
  QByteArray bytes;
  try {
    bytes = co_await page->m_container.read(studentIdCardServiceProvider).buildIdCardPdf(*school, student);
  } catch (...) {
    co_return;
  }
  if (!page) co_return;
  if (auto* printing = page->m_container.read(appPluginsProvider).find<engine::Printing>())
    printing->printPdf(StudentIdCardService::jobName(student), bytes, [](bool) {});
}

QCoro::Task<> StudentIdCardPage::share(QPointer<StudentIdCardPage> page) {
  const std::optional<School> school = co_await _school(page);
  if (!page || !school) co_return;
  const StudentProfile student = page->m_student;
  // Taken while the page is known to exist. From here on the page is not used, so sharing carries
  // on when it closes during the build.
  kit::ProviderContainer& container = page->m_container;
  try {
    const QByteArray bytes =
        co_await container.read(studentIdCardServiceProvider).buildIdCardPdf(*school, student);
    const QString path =
        co_await ErpExportService::savePdfBytes(bytes, StudentIdCardService::fileName(student));
    co_await ErpExportService::shareFile(path, shareText(student));
  } catch (...) {
    // Sharing reports nothing: the share sheet is the user's own.
  }
}

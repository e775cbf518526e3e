/*
 * Lets the user pick a certificate kind and a student, then makes the PDF and hands it on for
 * sharing. The constructor builds the form behind a spinner and starts reading the students; when
 * they arrive, _showStudents fills the drop-down and turns to the form. Choices land in members,
 * and _refresh derives the visible fields and the button's state from them, so it has to run after
 * such a change. Both coroutines are static and hold the page through a QPointer, because the page
 * may be destroyed while they wait.
 */
#include "features/certificates/presentation/certificates_page.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/student_firestore_service.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/certificates/data/certificate_pdf_service.h"
#include "features/template_management/data/dynamic_document_service.h"
#include "kit/async.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QStackedLayout>

#include <exception>

namespace {

const QString kTag = QStringLiteral("CertificatesPage");
// Stands in when the provider gives no effective school id. The id is read once, in the
// constructor, so an open page keeps its school.
const QString kDefaultSchool = QStringLiteral("school_001");
constexpr int kNotFoundMs = 4000;

// Each kind in both languages, whatever the language of the rest.
QList<SelectOption> typeChoices() {
  QList<SelectOption> kinds;
  // The kind's name is the option's id; the drop-down's handler in _build compares names to find
  // the kind again.
  for (CertificateType kind : CertificateTypeX::all())
    kinds.append({CertificateTypeX::name(kind),
                  BiText(CertificateTypeX::label(kind) + QStringLiteral(" / ") + CertificateTypeX::labelHi(kind))});
  return kinds;
}

}  // namespace

CertificatesPage::CertificatesPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_schoolId(container.read(effectiveSchoolIdProvider).value_or(kDefaultSchool)) {
  setObjectName(QStringLiteral("certificatesPage"));
  _build();
}

CertificatesPage::~CertificatesPage() = default;

void CertificatesPage::_build() {
  auto* body = new QWidget;
  m_views = new QStackedLayout(body);
  const PageStates states = addPageStates(m_views, QStringLiteral("certificates"));
  m_loading = states.loading;

  auto* column = new PageColumn({.width = PageColumn::Width::medium});
  m_form = column;
  m_typeBox = column->add(new SelectBox({.label = BiText(QStringLiteral("Certificate Type")),
                                         .name = QStringLiteral("certificateType"),
                                         .onChanged = [this](const QString& value) {
                                           // An id that matches no kind changes nothing.
                                           for (CertificateType kind : CertificateTypeX::all())
                                             if (CertificateTypeX::name(kind) == value) chooseType(kind);
                                         }}));
  m_typeBox->setChoices(typeChoices(), CertificateTypeX::name(m_type));
  m_studentBox = column->add(new SelectBox({.label = BiText(QStringLiteral("Student")),
                                            .name = QStringLiteral("certificateStudent"),
                                            .onChanged = [this](const QString& id) { chooseStudent(id); }}));
  m_event = column->add(new TextField({.label = BiText(QStringLiteral("Event / Achievement")),
                                       .name = QStringLiteral("certificateEvent")}));
  m_reason = column->add(new TextField({.label = BiText(QStringLiteral("Reason (optional)")),
                                        .name = QStringLiteral("certificateReason")}));
  QPointer<CertificatesPage> self(this);
  // Kept in a member because _refresh takes the action off the button and later puts it back. It
  // captures the guarded pointer, and generate does nothing once that is null.
  m_generateAction = [self] { kit::detached(CertificatesPage::generate(self), kTag); };
  m_generate = column->add(new AppButton(BiText(QStringLiteral("Generate & Share PDF")), m_generateAction,
                                         {.labelWhileLoading = true, .fullWidth = true, .icon = AppIcons::pictureAsPdf}));
  m_generate->setObjectName(QStringLiteral("certificateGenerate"));
  column->addStretch(1);
  m_views->addWidget(m_form);
  m_views->setCurrentWidget(m_loading);
  // No student is chosen yet, so the button starts disabled; with the initial kind, bonafide, both
  // text fields start hidden.
  _refresh();

  AppPageScaffold::fill(this, m_container, BiText(QStringLiteral("Certificates"), QStringLiteral("प्रमाण पत्र")),
                        body);
  // Comes last because the coroutine runs at once up to its first wait and ends in _showStudents,
  // which needs the widgets made above.
  kit::detached(_loadStudents(self), kTag);
}

bool CertificatesPage::isLoading() const {
  return m_views->currentWidget() == m_loading;
}

// Asked by _refresh for the button and again by generate, so a direct call is held to the same
// condition as a click.
bool CertificatesPage::canGenerate() const {
  return !m_busy && m_student.has_value();
}

void CertificatesPage::chooseType(CertificateType type) {
  m_type = type;
  // The box is set as well, since the call can come from code and not just from the drop-down.
  m_typeBox->setChoices(typeChoices(), CertificateTypeX::name(type));
  _refresh();
}

bool CertificatesPage::chooseStudent(const QString& studentId) {
  std::optional<StudentProfile> listed = _listed(studentId);
  // An unknown id leaves the earlier choice as it was.
  if (!listed) return false;
  m_student = std::move(listed);
  _refresh();
  return true;
}

// Returns a copy, so the chosen student does not depend on the list that _showStudents replaces.
std::optional<StudentProfile> CertificatesPage::_listed(const QString& studentId) const {
  for (const StudentProfile& s : m_students)
    if (s.id == studentId) return s;
  return std::nullopt;
}

void CertificatesPage::_refresh() {
  m_event->setVisible(m_type == CertificateType::merit || m_type == CertificateType::participation);
  m_reason->setVisible(m_type == CertificateType::transferCertificate);
  // A button without an action is drawn and answers as disabled.
  m_generate->setAction(canGenerate() ? m_generateAction : std::function<void()>());
  m_generate->setLoading(m_busy);
}

void CertificatesPage::_showStudents(QList<StudentProfile> students) {
  m_students = std::move(students);
  // The chosen student stays chosen while still listed.
  if (m_student) m_student = _listed(m_student->id);
  // Without a choice, or when the chosen student has left the list, the first one is taken: with C
  // chosen and a new list of A and B, A becomes the choice. An empty list leaves none, and the
  // button stays disabled.
  if (!m_student && !m_students.isEmpty()) m_student = m_students.first();
  QList<SelectOption> choices;
  for (const StudentProfile& s : m_students) choices.append({s.id, BiText(s.name)});
  m_studentBox->setChoices(choices, m_student ? std::optional<QString>(m_student->id) : std::nullopt);
  m_views->setCurrentWidget(m_form);
  _refresh();
}

QCoro::Task<> CertificatesPage::_loadStudents(QPointer<CertificatesPage> page) {
  if (!page) co_return;
  QList<StudentProfile> students;
  try {
    students = co_await page->m_container.read(studentFirestoreServiceProvider).fetchStudents(page->m_schoolId);
  } catch (...) {
    // A failed read leaves the spinner: there is nothing to choose from.
    co_return;
  }
  // The page may have gone during the read; the list is then dropped.
  if (page) page->_showStudents(std::move(students));
}

QCoro::Task<> CertificatesPage::generate(QPointer<CertificatesPage> page) {
  if (!page || !page->canGenerate()) co_return;
  // Taken before the first wait, as the page may not be there afterwards. The container is held by
  // reference and has to outlive the whole run; the school id and the student are copies.
  kit::ProviderContainer& container = page->m_container;
  const QString schoolId = page->m_schoolId;
  const StudentProfile student = *page->m_student;
  // Set before the first wait, so that canGenerate refuses a second run until this one has ended.
  page->m_busy = true;
  page->_refresh();

  QString failure;
  bool notFound = false;
  try {
    const std::optional<School> school = co_await container.read(schoolFirestoreServiceProvider).getSchool(schoolId);
    if (!school) {
      notFound = true;
    } else if (page) {
      // Kind and texts are read after the school has arrived, whereas the student is the one
      // chosen at the start. If the page went away during that read, no PDF is made.
      CertificateRequest request{.type = page->m_type,
                                 .studentName = student.name,
                                 .className = student.className,
                                 .rollNumber = student.rollNumber,
                                 .event = CertificateRequest::optionalText(page->m_event->text()),
                                 .reason = CertificateRequest::optionalText(page->m_reason->text()),
                                 .issueDate = QDateTime::currentDateTime()};
      std::optional<QString> file;
      if (request.type == CertificateType::transferCertificate) {
        file = co_await container.read(dynamicDocumentServiceProvider)
                   .generateTransferCertificateFile(request.reason, *school, schoolId, student);
      }
      // No file yet means either another kind of certificate or a transfer certificate for which
      // the template service returned none; both get the fixed layout.
      if (!file) file = co_await CertificatePdfService::generate(request, *school);
      co_await CertificatePdfService::share(*file);
    }
  } catch (...) {
    // Only the text is kept here, so that success and failure both pass through the reset of the
    // busy state below.
    failure = kit::describeException(std::current_exception());
  }
  // Everything from here on touches the page, which may have been closed during one of the waits.
  if (!page) co_return;
  page->m_busy = false;
  page->_refresh();
  if (notFound) {
    AppSnackBar::show(page, QStringLiteral("School profile not found."), {.durationMs = kNotFoundMs});
  } else if (!failure.isEmpty()) {
    AppSnackBar::show(page, QStringLiteral("Error: ") + failure, {.background = AppColors::color(AppColors::danger)});
  } else {
    AppSnackBar::show(page, ::tr(QStringLiteral("Certificate generated"), QStringLiteral("प्रमाण पत्र तैयार")),
                      {.background = AppColors::color(AppColors::success)});
  }
}

/*
 * Writes the ID cards of a school's students into one zip archive and hands it to sharing, one run
 * at a time per page. generateAll reads the template for the chosen side, the school, its branding
 * and its students, in that order, then writes and shares the archive. m_busy blocks a second run
 * and a change of side, while _setBusy and _showProgress keep the controls in step. cancel raises
 * a flag that the run shares with the archive writer.
 */
#include "features/template_management/presentation/pages/bulk_id_generation_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/export/erp_export_service.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/people/student_firestore_service.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/screen_target.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/template_management/data/document_output_service.h"
#include "features/template_management/data/dynamic_pdf_generator.h"
#include "features/template_management/data/template_firestore_service.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/paths.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/select_box.h"

#include "core/l10n/app_locale.h"

#include <QDir>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

const QString kTag = QStringLiteral("BulkIdGenerationPage");
const QString kDefaultSchool = QStringLiteral("school_001");

// The option values are the type names, which the select box's handler turns back into a type with
// fromName.
QList<SelectOption> sideChoices() {
  return {{DocumentTemplateTypeX::name(DocumentTemplateType::studentIdCardFront),
           BiText(QStringLiteral("Front"), QStringLiteral("सामने"))},
          {DocumentTemplateTypeX::name(DocumentTemplateType::studentIdCardBack),
           BiText(QStringLiteral("Back"), QStringLiteral("पीछे"))}};
}

// A check of the run that failed: shown as "Bad state: " and its message.
class RunStateError : public std::runtime_error {
 public:
  // toStdString encodes as UTF-8, and the handler in generateAll decodes it the same way, so
  // non-Latin text in a message survives.
  explicit RunStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The first list the students' feed delivers; listening stops with it.
QCoro::Task<QList<StudentProfile>> firstStudentList(const StudentFirestoreService& students, QString schoolId) {
  // The listener below completes its own copy of this future, and the wait here is released
  // through it, so the copies must share one state.
  kit::Future<StudentListFeed> first;
  // The stream holds the listening query: it must outlive the wait.
  kit::BroadcastStream<StudentListFeed> feeds = students.watchStudents(schoolId);
  // The subscription is held in a local so that listening lasts until the first feed has arrived.
  kit::Subscription listening = feeds.listen([first](const StudentListFeed& feed) mutable { first.complete(feed); });
  const StudentListFeed feed = co_await first;
  listening.cancel();
  // A feed can carry an error instead of a usable list. It is thrown as a plain runtime_error, so
  // generateAll reports it without the "Bad state: " prefix.
  if (feed.error) throw std::runtime_error(feed.error->toStdString());
  co_return feed.students;
}

}  // namespace

BulkIdGenerationPage::BulkIdGenerationPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("bulkIdGenerationPage"));
  _build();
}

BulkIdGenerationPage::~BulkIdGenerationPage() = default;

void BulkIdGenerationPage::_build() {
  const BiText title(QStringLiteral("Bulk ID Cards"), QStringLiteral("बल्क ID कार्ड"));
  // With no user signed in, the page shows just the loading view and makes none of the controls.
  // That is why the methods below test m_sideBox and m_bar before using them.
  if (m_container.read(currentUserProvider).uid.isEmpty()) {
    auto* body = new QWidget;
    auto* layout = new QStackedLayout(body);
    const PageStates states = addPageStates(layout, QStringLiteral("bulkId"));
    layout->setCurrentWidget(states.loading);
    AppPageScaffold::fill(this, m_container, title, body);
    return;
  }
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l);
  column->setSpacing(AppSpace::m);
  column->addWidget(new AppText(
      BiText(QStringLiteral("Generate 1000+ student ID cards on demand. PDFs are zipped locally — not stored in Firebase.")),
      {.role = AppType::body, .name = QStringLiteral("bulkIdIntro")}));
  column->addWidget(new AppText(BiText(QStringLiteral("Generate 1000+ student ID cards instantly. PDFs are not saved in Firebase."),
                                       QStringLiteral("1000+ छात्र ID कार्ड तुरंत बनाएं। PDF Firebase में सेव नहीं होते।")),
                                {.role = AppType::label, .color = AppColors::secondaryText, .name = QStringLiteral("bulkIdHint")}));

  m_sideBox = new SelectBox({.label = BiText(QStringLiteral("Card side"), QStringLiteral("पक्ष")),
                             .name = QStringLiteral("bulkIdSide"),
                             .onChanged = [this](const QString& value) {
                               // An empty value stands for no type, so it is dropped before the
                               // conversion.
                               if (value.isEmpty()) return;
                               chooseSide(DocumentTemplateTypeX::fromName(value));
                             }});
  m_sideBox->setChoices(sideChoices(), DocumentTemplateTypeX::name(m_side));
  column->addWidget(m_sideBox);

  m_progress = new QWidget;
  m_progress->setObjectName(QStringLiteral("bulkIdProgress"));
  auto* progressColumn = new QVBoxLayout(m_progress);
  progressColumn->setContentsMargins(0, 0, 0, 0);
  progressColumn->setSpacing(AppSpace::s);
  m_bar = new ProgressLine(AppColors::outlineVariant, AppColors::primary, AppSpace::s);
  progressColumn->addWidget(m_bar);
  m_progressText = new AppText(BiText(), {.role = AppType::body, .name = QStringLiteral("bulkIdProgressText")});
  progressColumn->addWidget(m_progressText);
  // Hidden until _setBusy(true) shows it together with the cancel button.
  m_progress->hide();
  column->addWidget(m_progress);
  column->addStretch(1);

  QPointer<BulkIdGenerationPage> self(this);
  // Kept in a member because _setBusy takes the action off the button during a run and must be
  // able to put the same one back. The QPointer lets a click or a late start find the page gone.
  m_generateAction = [self] { kit::detached(BulkIdGenerationPage::generateAll(self), kTag); };
  m_generate = new AppButton(BiText(QStringLiteral("Generate All"), QStringLiteral("सभी बनाएं")), m_generateAction,
                             {.fullWidth = true, .icon = AppIcons::badgeOutline});
  m_generate->setObjectName(QStringLiteral("bulkIdGenerate"));
  column->addWidget(m_generate);
  m_cancelButton = new AppButton(BiText(QStringLiteral("Cancel"), QStringLiteral("रद्द")), [this] { cancel(); },
                                 {.fullWidth = true, .tone = ButtonTone::danger, .variant = AppButtonVariant::outlined});
  m_cancelButton->setObjectName(QStringLiteral("bulkIdCancel"));
  m_cancelButton->hide();
  column->addWidget(m_cancelButton);
  // The template list is a screen of its own; until it is built the way there stays hidden.
  if (ScreenEntries::shows("/template_management"_screen)) {
    auto* manage = new AppButton(BiText(QStringLiteral("Manage Templates"), QStringLiteral("टेम्पलेट")),
                                 [this] {
                                   // The router is looked up at the click and may be null, in
                                   // which case nothing happens.
                                   if (auto* router = kit::AppRouter::of(this)) router->push("/template_management"_screen);
                                 },
                                 {.fullWidth = true, .icon = AppIcons::designServices, .variant = AppButtonVariant::outlined});
    manage->setObjectName(QStringLiteral("bulkIdManageTemplates"));
    column->addWidget(manage);
  }
  AppPageScaffold::fill(this, m_container, title, body);
}

// Refuses changes during a run, and types other than the two card sides. The choices are set again
// so that the box agrees with m_side when the call did not come from the box.
void BulkIdGenerationPage::chooseSide(DocumentTemplateType side) {
  if (m_busy) return;
  if (side != DocumentTemplateType::studentIdCardFront && side != DocumentTemplateType::studentIdCardBack) return;
  m_side = side;
  if (m_sideBox) m_sideBox->setChoices(sideChoices(), DocumentTemplateTypeX::name(side));
}

QString BulkIdGenerationPage::progressText() const {
  // With 3 done of 40 and the label "Asha" this gives "3 / 40 — Asha".
  return QString::number(m_done) + QStringLiteral(" / ") + QString::number(m_total) + QStringLiteral(" — ") + m_label;
}

void BulkIdGenerationPage::cancel() {
  // Only raises the flag; the page stays busy until generateAll finishes and resets it. Outside a
  // run there is no flag to raise, hence both tests.
  if (m_busy && m_cancel) m_cancel->store(true);
}

void BulkIdGenerationPage::_setBusy(bool busy) {
  // Set before the early return, so the lock against a second run holds even where the controls
  // were not made.
  m_busy = busy;
  if (!m_sideBox) return;
  m_sideBox->setEnabled(!busy);
  // A button without an action is drawn and answers as disabled.
  m_generate->setAction(busy ? std::function<void()>() : m_generateAction);
  m_progress->setVisible(busy);
  m_cancelButton->setVisible(busy);
}

void BulkIdGenerationPage::_showProgress(int done, int total, const QString& label) {
  m_done = done;
  m_total = total;
  m_label = label;
  if (!m_bar) return;
  // A total below 1 means the amount is not known yet: the bar runs without a fraction, and the
  // division below is skipped.
  m_bar->setRunning(total < 1);
  // The cast makes this a real division: 3 of 40 gives 0.075, where integers would give 0 until
  // the last card.
  if (total >= 1) m_bar->setFraction(qreal(done) / total);
  m_progressText->setText(BiText(progressText()));
}

QCoro::Task<> BulkIdGenerationPage::generateAll(QPointer<BulkIdGenerationPage> page) {
  // m_busy is set further down before the first wait, so a second call made while this run is
  // waiting stops here.
  if (!page || page->m_busy || page->m_container.read(currentUserProvider).uid.isEmpty()) co_return;
  // The run goes on after the page is closed, so it keeps its own reference to the container and
  // its own copy of the side instead of reaching through the page.
  kit::ProviderContainer& container = page->m_container;
  // Falls back to the fixed school id when no school is in effect.
  const QString schoolId = container.read(effectiveSchoolIdProvider).value_or(kDefaultSchool);
  const DocumentTemplateType side = page->m_side;
  // Shared ownership keeps the flag alive for the writer even if the page goes away. It is made
  // anew for each run, so a cancel from an earlier run cannot stop this one.
  auto cancel = std::make_shared<std::atomic_bool>(false);
  page->m_cancel = cancel;
  page->_setBusy(true);
  page->_showProgress(0, 0, QStringLiteral("Loading students..."));

  QString failure;
  std::optional<int> cards;
  try {
    TemplateFirestoreService& templates = container.read(templateFirestoreServiceProvider);
    const std::optional<DocumentTemplate> tmpl = co_await templates.getDefaultTemplate(schoolId, side);
    // The template is checked first, so a school without one fails before its students are loaded.
    if (!tmpl)
      throw RunStateError(QStringLiteral("No template for ") + DocumentTemplateTypeX::label(side) +
                          QStringLiteral(". Create one first."));
    const std::optional<School> school = co_await container.read(schoolFirestoreServiceProvider).getSchool(schoolId);
    if (!school) throw RunStateError(QStringLiteral("School not found"));
    const SchoolBrandingAssets branding = co_await templates.getBranding(schoolId);
    const QList<StudentProfile> students =
        co_await firstStudentList(container.read(studentFirestoreServiceProvider), schoolId);
    // The total is known now while the label stays: with 250 students the line reads "0 / 250 —
    // Loading students...".
    if (page) page->_showProgress(0, int(students.size()), page->m_label);
    // mkpath also creates missing parent folders and accepts a folder that already exists.
    QDir().mkpath(kit::documentsFolder());
    const QString path = ErpExportService::reportPath(QStringLiteral("student_id_cards_") +
                                                      QString::number(kit::Clock::instance().nowMicros() / 1000) +
                                                      QStringLiteral(".zip"));
    BulkDocumentGenerator::Progress progress = [page](int done, int total, const QString& name) {
      // The writer may report after the page is closed; the report is then dropped and the writing
      // continues.
      if (page) page->_showProgress(done, total, name);
    };
    cards = co_await BulkDocumentGenerator::writeStudentIdCardArchive(
        container.read(dynamicPdfGeneratorProvider), branding, progress, *school, students, *tmpl, path, cancel);
    // Without a count from the writer nothing is shared, and the run ends with neither a failure
    // nor a success message.
    if (cards) {
      const QString message = QString::number(*cards) + QStringLiteral(" Student ID cards");
      co_await DocumentOutputService::sharePdf(path, message);
    }
  } catch (const RunStateError& error) {
    failure = QStringLiteral("Bad state: ") + QString::fromUtf8(error.what());
  } catch (...) {
    failure = kit::describeException(std::current_exception());
  }
  // Everything below belongs to the page alone, so a run that outlived it ends here.
  if (!page) co_return;
  // The flag is dropped and the controls are released on success, failure and a missing count
  // alike, since the handlers above let no exception past this point.
  page->m_cancel.reset();
  page->_setBusy(false);
  // Failure is tested first because cards may already hold a count when sharing throws after the
  // archive was written; only the failure is shown then.
  if (!failure.isEmpty()) {
    AppSnackBar::show(page, failure);
  } else if (cards) {
    AppSnackBar::show(page, ::tr(QStringLiteral("Generated %1 cards").arg(*cards), QStringLiteral("%1 कार्ड").arg(*cards)));
  }
}

/*
 * Builds a page with a form for recording a CSR allocation and, below it, a list of project cards
 * fed by a live stream. A save runs from the form through a detached coroutine to the Firestore
 * service, and the page adds no card itself: cards are built only when the feed delivers a list.
 * Each delivery replaces m_shown and rebuilds cards and bars, so one index ties together a
 * project, its progress bar and the object names of its widgets. The save holds the page by a
 * QPointer, since the page may be gone before the service answers.
 */
#include "features/campus_management/presentation/csr_campus_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/campus_management/presentation/campus_board.h"
#include "features/campus_management/presentation/campus_page_task.h"
#include "kit/async.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCsrPageTag = QStringLiteral("CsrCampusPage");

// The amount is cut towards zero, not rounded: 1999.99 gives "₹1999". Going through an integer
// also keeps large sums readable, as QString::number() on a double would write 1234567 as
// "1.23457e+06". The amount must be finite and fit a qint64, or the cast is undefined.
QString wholeRupees(double amount) {
  return QStringLiteral("₹") + QString::number(static_cast<qint64>(std::trunc(amount)));
}

// A step that gives a value, so that its failure is shown like the other steps'.
QCoro::Task<bool> csrSaved(CampusFirestoreService& store, CsrProject project) {
  // An exception from the store leaves before the true below is returned, so a true result means
  // the save was awaited to its end.
  co_await store.saveCsrProject(std::move(project));
  co_return true;
}

}  // namespace

QString CsrCampusPage::utilizationText(const CsrProject& project) {
  return wholeRupees(project.utilizedAmount) + QStringLiteral(" / ") + wholeRupees(project.allocatedAmount) +
         QStringLiteral(" utilized");
}

CsrCampusPage::CsrCampusPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("csrCampusPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("csrColumn")});
  auto* form =
      column->add(new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("csrForm")}));
  form->column()->setSpacing(AppSpace::m);
  m_company =
      form->add(new TextField({.label = BiText("Company Name"), .name = QStringLiteral("csrCompany")}));
  m_contact =
      form->add(new TextField({.label = BiText("CSR Contact"), .name = QStringLiteral("csrContact")}));
  m_project =
      form->add(new TextField({.label = BiText("Project Allocation"), .name = QStringLiteral("csrProject")}));
  m_amount =
      form->add(new TextField({.label = BiText("Allocated Amount ₹"), .name = QStringLiteral("csrAmount")}));
  m_amount->setText(QStringLiteral("500000"));
  m_add = form->add(
      new CommonPrimaryButton(BiText("Add CSR Project"), [this] { save(); }, {.icon = AppIcons::add}), 0,
      Qt::AlignLeft);
  m_add->setObjectName(QStringLiteral("csrAdd"));
  column->add(new AppDivider);

  m_board = std::make_unique<CampusBoard>(column, BiText("No CSR projects — add company allocations"),
                                          QStringLiteral("csrProjects"));
  column->addStretch();

  AppPageScaffold::fill(this, container, BiText("CSR Management", "CSR प्रबंधन"), column);

  // Listening comes last because the callback uses m_board, which must exist by then.
  m_feed = container.read(campusFirestoreServiceProvider).watchCsrProjects();
  m_feed->listen(this, [this](const CampusFeed<CsrProject>& feed) {
    m_shown = feed.items;
    // _card() appends to m_bars while the board builds the cards, so the old pointers go first.
    // Otherwise bar(0) would still return the bar of an earlier delivery.
    m_bars.clear();
    m_board->show(feed.error, static_cast<int>(m_shown.size()),
                  [this](int i) { return _card(m_shown[i], i); });
  });
}

// Defined here, where CampusBoard is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the board.
CsrCampusPage::~CsrCampusPage() = default;

// Bars are stored in the order their cards were built, so an index matches the one in m_shown as
// long as the cards are built from 0 upwards. An index out of range gives null.
ProgressLine* CsrCampusPage::bar(int index) const {
  return index >= 0 && index < m_bars.size() ? m_bars[index] : nullptr;
}

QString CsrCampusPage::messageText() const {
  return m_board->messageText();
}

// Besides building the card, this records its bar in m_bars, so it must run once per project after
// each clearing of that list.
QWidget* CsrCampusPage::_card(const CsrProject& project, int index) {
  auto* card =
      new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("csrCard:%1").arg(index)});
  card->column()->setSpacing(AppSpace::s);
  card->add(new AppText(BiText(project.companyName), {.role = AppType::bodyLarge.weighted(700),
                                                      .name = QStringLiteral("csrCompany:%1").arg(index)}));
  card->add(new AppText(BiText(project.contactPerson + QStringLiteral(" · ") + project.projectName),
                        {.role = AppType::body, .name = QStringLiteral("csrSubtitle:%1").arg(index)}));
  auto* bar = card->add(new ProgressLine(AppColors::outlineVariant, AppColors::success, 8));
  bar->setObjectName(QStringLiteral("csrBar:%1").arg(index));
  bar->setFraction(project.utilizationPercent());
  m_bars.append(bar);
  card->add(
      new AppText(BiText(utilizationText(project)), {.role = AppType::caption,
                                                     .color = AppColors::secondaryText,
                                                     .name = QStringLiteral("csrUtilized:%1").arg(index)}));
  // The documents these would make are not built yet: the buttons say so by being disabled.
  auto* documents = new QWidget;
  auto* flow = new FlowLayout(documents, AppSpace::s, AppSpace::s);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const char* label : {"CSR Report", "Utilization Certificate", "Impact Report"}) {
    // Greyed as every disabled control is; the outlined button keeps its tone otherwise.
    auto* button = new CommonSecondaryButton(BiText(label), [] {}, {.ink = AppColors::disabledText});
    button->setEnabled(false);
    flow->addWidget(button);
  }
  card->add(documents);
  return card;
}

void CsrCampusPage::save() {
  bool isNumber = false;
  const double typed = m_amount->text().trimmed().toDouble(&isNumber);
  const double amount = isNumber && std::isfinite(typed) ? typed : 0;
  if (m_company->text().isEmpty()) return;
  // A blank project name does not stop the save; it is stored as "General CSR".
  const QString projectName = m_project->text();
  CsrProject project{.ngoId = QString::fromLatin1(CampusFirestoreService::kNgoId),
                     .companyName = m_company->text(),
                     .contactPerson = m_contact->text(),
                     .projectName = projectName.isEmpty() ? QStringLiteral("General CSR") : projectName,
                     .allocatedAmount = amount,
                     .utilizedAmount = 0};
  kit::detached(_save(QPointer<CsrCampusPage>(this), std::move(project)), kCsrPageTag);
}

// Page and project are taken by value so that they live in the coroutine's frame; references to
// save()'s locals would dangle once the coroutine suspends.
QCoro::Task<> CsrCampusPage::_save(QPointer<CsrCampusPage> page, CsrProject project) {
  if (!page) co_return;
  CampusFirestoreService& store = page->m_container.read(campusFirestoreServiceProvider);
  QCoro::Task<bool> work = csrSaved(store, std::move(project));
  const std::optional<bool> saved = co_await campusPageStep(page, std::move(work));
  // The page may have been destroyed during the wait, so it is tested again before its fields are
  // touched. An empty result means the step failed, and the typed texts then stay in the form for
  // another try.
  if (!page || !saved) co_return;
  // The amount is left as it is, so the next project starts from the same figure, at first the
  // 500000 set in the constructor.
  page->m_company->setText(QString());
  page->m_contact->setText(QString());
  page->m_project->setText(QString());
}

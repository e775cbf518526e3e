/*
 * Shows projects as cards with a funding bar, and handles taps on their buttons. Each feed goes
 * through _render, which decides between stored projects and samples and rebuilds the cards
 * through _card. That choice, together with the administrator flag read at construction, settles
 * in _act whether a tap writes to the store or just opens the donation page. Writes run as
 * detached coroutines that may outlive the page, so they check it again after waiting before they
 * touch a widget.
 */
#include "features/ngo_ecosystem/presentation/pages/project_adoption_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_screens.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kAdoptionPageTag = QStringLiteral("ProjectAdoptionPage");

// Whole rupees with the paise cut off.
QString adoptionRupees(double rupees) {
  // Formatting with no decimals would round, so the fraction is cut first: 1999.99 rupees shows as
  // ₹1999, not ₹2000. No thousands separators are added.
  return QStringLiteral("₹") + QString::number(std::trunc(kit::paiseOf(rupees) / 100.0), 'f', 0);
}

}  // namespace

ProjectAdoptionPage::ProjectAdoptionPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("projectAdoptionPage"));
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  // Read once and kept; a role that changes while the page is open does not alter its buttons.
  m_admin = store.callerIsAdministrator();
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("adoptionColumn")});
  m_list = ngoListArea(column);
  // Must exist before the first _render, which sets its visibility. It stands in the column beside
  // the list area, not inside it, so clearing the cards leaves it in place.
  m_saveDemo = new CommonPrimaryButton(BiText("Save demo projects to Firestore"), [this] { _saveDemo(); });
  m_saveDemo->setObjectName(QStringLiteral("adoptionSaveDemo"));
  column->add(m_saveDemo, 0, Qt::AlignLeft);
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Adopt a Project", "प्रोजेक्ट गोद लें"), column);
  // Until the first feed arrives the page counts as empty and shows the samples.
  _render({});
  m_stream = store.watchAdoptions();
  m_subscription = m_stream->listen([this](const NgoFeed<AdoptionProject>& feed) { _render(feed.items); });
}

QList<AdoptionProject> ProjectAdoptionPage::sampleProjects() {
  // Titles are read as UTF-8 because one holds a long dash; the ids are plain ASCII.
  const auto sample = [](const char* id, AdoptionType type, const char* title, double goal, double raised) {
    AdoptionProject p;
    p.id = QString::fromLatin1(id);
    p.ngoId = kNgoEcosystemNgoId;
    p.type = type;
    p.title = QString::fromUtf8(title);
    p.goalAmount = goal;
    p.raisedAmount = raised;
    p.isPublic = true;
    return p;
  };
  return {sample("d1", AdoptionType::classroom, "Class 8 Smart Classroom", 150000, 90000),
          sample("d2", AdoptionType::library, "Sindola School Library", 80000, 45000),
          sample("d3", AdoptionType::smartBoard, "Smart Board — Kavrali", 120000, 30000)};
}

// The percentage is rounded to the nearest whole number while the rupees are cut: 45000 of 80000
// is 0.5625, shown as "₹45000 / ₹80000 (56%)".
QString ProjectAdoptionPage::amountsLine(const AdoptionProject& project) {
  return adoptionRupees(project.raisedAmount) + QStringLiteral(" / ") + adoptionRupees(project.goalAmount) +
         QStringLiteral(" (") + QString::number(std::lround(project.progress() * 100)) + QStringLiteral("%)");
}

void ProjectAdoptionPage::_render(const QList<AdoptionProject>& stored) {
  // Set before any card is built, because _card reads it to decide what the buttons may do.
  m_samples = stored.isEmpty();
  ngoClearList(m_list);
  m_cards.clear();
  // The map points to buttons of the cards just cleared, so it is emptied with them; _card fills
  // it again.
  m_adoptButtons.clear();
  const QList<AdoptionProject> shown = m_samples ? sampleProjects() : stored;
  for (const AdoptionProject& project : shown) m_list->addWidget(_card(project));
  m_saveDemo->setVisible(m_samples && m_admin);
}

QWidget* ProjectAdoptionPage::_card(const AdoptionProject& project) {
  const auto [english, hindi] = labelsOf(project.type);
  Card shown{.id = project.id,
             .typeLine = english + QStringLiteral(" / ") + hindi,
             .title = project.title,
             .bar = project.progress(),
             .amounts = amountsLine(project)};
  auto* card = new AppCard({.name = QStringLiteral("adoptionCard")});
  card->add(ngoPlainText(shown.typeLine, {.role = AppType::caption, .color = AppColors::secondaryText}));
  card->add(ngoPlainText(project.title, {.role = AppType::bodyLarge.weighted(700)}));
  auto* bar = new ProgressLine(AppColors::outlineVariant, AppColors::primary, 6);
  bar->setFraction(shown.bar);
  card->add(bar);
  card->add(ngoPlainText(shown.amounts));
  // The donor is optional and is read just inside this check; without one, the record's adopter
  // text stays empty.
  if (project.adoptedByDonor) {
    shown.adopter = QStringLiteral("Adopted by: ") + *project.adoptedByDonor;
    card->add(ngoPlainText(shown.adopter, {.color = AppColors::success}));
  }
  // An administrator's tap on a stored project records the adopter; every other tap only leads to the
  // donation page, so the buttons wait until that page exists.
  const bool records = m_admin && !m_samples;
  if (records || ScreenEntries::shows("/donate"_screen)) {
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, AppSpace::xs, 0, 0);
    row->setSpacing(AppSpace::s);
    // The handlers outlive the list that holds this project, so they capture the id by value.
    const QString id = project.id;
    auto* adopt = new CommonPrimaryButton(BiText("Adopt / Donate"), [this, id] { _act(id); });
    adopt->setObjectName(QStringLiteral("adoptionAdopt"));
    auto* progress = new CommonSecondaryButton(BiText("View Progress"), [this, id] { _act(id); });
    progress->setObjectName(QStringLiteral("adoptionProgress"));
    row->addWidget(adopt);
    row->addWidget(progress);
    row->addStretch();
    card->add(buttons);
    // Just the first button is registered under the id, so it is the one later marked busy. A card
    // without buttons has no entry, and looking it up gives null.
    m_adoptButtons.insert(id, adopt);
  }
  m_cards.append(shown);
  return card;
}

void ProjectAdoptionPage::_act(const QString& projectId) {
  // Samples have no stored record to update, so even an administrator's tap on one leads to the
  // donation page without writing.
  if (!m_admin || m_samples) {
    _openDonation();
    return;
  }
  if (CommonPrimaryButton* button = m_adoptButtons.value(projectId)) ngoSetBusy(button, true);
  // The coroutine gets a guarded pointer to the page, which turns null when the page is destroyed,
  // and a plain pointer to the store, which must last until the write ends.
  kit::detached(_adopt(QPointer<ProjectAdoptionPage>(this), &m_container.read(ngoEcosystemServiceProvider), projectId),
                kAdoptionPageTag);
}

void ProjectAdoptionPage::_openDonation() {
  // Checked here as well as in _card: an administrator's cards have buttons even when the donation
  // screen is not shown, and _adopt ends here after a recorded adoption.
  if (!ScreenEntries::shows("/donate"_screen)) return;
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/donate"_screen);
}

// Static and with parameters taken by value, so the suspended coroutine holds its own copies and
// no hidden pointer to the page.
QCoro::Task<> ProjectAdoptionPage::_adopt(QPointer<ProjectAdoptionPage> page, NgoEcosystemService* store,
                                          QString projectId) {
  const QString adopter = kAdopterName;
  try {
    co_await store->adoptProject(projectId, adopter);
  } catch (...) {
    // The button is looked up again rather than remembered from before the wait, since a feed may
    // have rebuilt the cards meanwhile.
    if (page) {
      if (CommonPrimaryButton* button = page->m_adoptButtons.value(projectId)) ngoSetBusy(button, false);
    }
    throw;
  }
  // The adoption is already stored at this point; a closed page just misses the message and the
  // move to the donation page.
  if (!page) co_return;
  // The live list redraws the card with its adopter; a button of a card not yet redrawn is freed here.
  if (CommonPrimaryButton* button = page->m_adoptButtons.value(projectId)) ngoSetBusy(button, false);
  AppSnackBar::show(page, QStringLiteral("Thank you for adopting this project!"));
  page->_openDonation();
}

void ProjectAdoptionPage::_saveDemo() {
  ngoSetBusy(m_saveDemo, true);
  kit::detached(_storeSamples(QPointer<ProjectAdoptionPage>(this), &m_container.read(ngoEcosystemServiceProvider)),
                kAdoptionPageTag);
}

QCoro::Task<> ProjectAdoptionPage::_storeSamples(QPointer<ProjectAdoptionPage> page, NgoEcosystemService* store) {
  const QList<AdoptionProject> samples = sampleProjects();
  try {
    // Saved one after another, each waiting for the one before. If the second fails, the first
    // stays stored and the third is not tried. A feed may arrive between saves and switch the page
    // to stored projects.
    for (const AdoptionProject& project : samples) co_await store->saveAdoption(project);
  } catch (...) {
    if (page) ngoSetBusy(page->m_saveDemo, false);
    throw;
  }
  // The button belongs to the page and is merely hidden by _render, so the pointer is good as long
  // as the page exists.
  if (page) ngoSetBusy(page->m_saveDemo, false);
}

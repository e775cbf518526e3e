/*
 * Builds the volunteer form and, for administrators, the list of volunteers with a card button on
 * each row. _register checks the form and starts _save, which first stores the profile and then
 * makes the card with the id it got back. The list is rebuilt by _render from each feed of
 * watchVolunteers, and its card buttons run _reissue for a profile already stored. Both tasks can
 * outlive the page, so they reach it through a QPointer.
 */
#include "features/ngo_ecosystem/presentation/pages/volunteer_management_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/data/services/ngo_volunteer_id_service.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kVolunteerPageTag = QStringLiteral("VolunteerManagementPage");

}  // namespace

VolunteerManagementPage::VolunteerManagementPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("volunteerManagementPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("volunteerColumn")});
  // The labels are English in both languages.
  m_name = ngoTextField(column, "Name", "volunteerName");
  m_mobile = ngoTextField(column, "Mobile", "volunteerMobile");
  m_email = ngoTextField(column, "Email", "volunteerEmail");
  m_skills = ngoTextField(column, "Skills (comma separated)", "volunteerSkills");
  m_availability = ngoTextField(column, "Availability", "volunteerAvailability");
  m_interests = ngoTextField(column, "Interests", "volunteerInterests");
  m_register = new CommonPrimaryButton(BiText("Register as Volunteer"), [this] { _register(); },
                                       {.icon = AppIcons::personAdd});
  m_register->setObjectName(QStringLiteral("volunteerRegister"));
  column->add(m_register, 0, Qt::AlignLeft);
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  // The list shows every volunteer's mobile: administrators only.
  if (store.callerIsAdministrator()) {
    column->add(new AppDivider);
    column->add(new AppText(BiText("Registered Volunteers"), {.role = AppType::title}));
    m_list = ngoListArea(column);
    _render({});
    m_stream = store.watchVolunteers();
    m_subscription = m_stream->listen([this](const NgoFeed<VolunteerProfile>& feed) { _render(feed.items); });
  }
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Volunteer", "स्वयंसेवक"), column);
}

// Used for both skills and interests. "first aid, , driving," splits into four pieces, of which
// "first aid" and "driving" remain; an empty text gives an empty list. Repeated entries are kept.
QStringList VolunteerManagementPage::listOf(const QString& text) {
  QStringList out;
  for (const QString& piece : text.split(u',')) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) out << trimmed;
  }
  return out;
}

void VolunteerManagementPage::_render(const QList<VolunteerProfile>& volunteers) {
  ngoClearList(m_list);
  m_rows.clear();
  // The rows' widgets are about to be deleted, so their pointers must leave the map before
  // anything looks them up again.
  m_cardButtons.clear();
  if (volunteers.isEmpty()) {
    m_list->addWidget(ngoEmptyText(QStringLiteral("Be the first volunteer!")));
    return;
  }
  for (const VolunteerProfile& volunteer : volunteers) {
    // Skills "first aid" and "driving" with availability "weekends" read "first aid, driving ·
    // weekends".
    const QString below = volunteer.skills.join(QStringLiteral(", ")) + QStringLiteral(" · ") + volunteer.availability;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("volunteerRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(ngoPlainText(volunteer.name, {.role = AppType::bodyLarge.weighted(600)}));
    texts->addWidget(ngoPlainText(below, {.color = AppColors::secondaryText}));
    layout->addLayout(texts, 1);
    // The press comes long after this loop, when the feed's list may be gone, so the callback
    // holds its own copy of the profile.
    auto* card = new IconButton(
        AppIcons::badge, BiText("ID card"),
        [this, volunteer] {
          kit::detached(_reissue(QPointer<VolunteerManagementPage>(this),
                                 &m_container.read(ngoVolunteerIdServiceProvider), volunteer),
                        kVolunteerPageTag);
        },
        {.name = QStringLiteral("volunteerCard")});
    layout->addWidget(card, 0, Qt::AlignVCenter);
    m_list->addWidget(row);
    m_rows.append({volunteer.name, below});
    // Keyed by id so that _reissue can find the button of the current row. For a repeated id the
    // later row's button replaces the earlier one in the map.
    m_cardButtons.insert(volunteer.id, card);
  }
}

void VolunteerManagementPage::_register() {
  m_name->setError(std::nullopt);
  m_mobile->setError(std::nullopt);
  bool complete = true;
  if (m_name->text().isEmpty()) {
    m_name->setError(BiText("Enter the name", "नाम लिखें"));
    complete = false;
  }
  if (m_mobile->text().isEmpty()) {
    m_mobile->setError(BiText("Enter the mobile number", "मोबाइल नंबर लिखें"));
    complete = false;
  }
  // Name and mobile are required; the other fields are stored even when empty.
  if (!complete) return;
  VolunteerProfile volunteer;
  volunteer.ngoId = kNgoEcosystemNgoId;
  volunteer.name = m_name->text();
  volunteer.mobile = m_mobile->text();
  volunteer.email = m_email->text();
  volunteer.skills = listOf(m_skills->text());
  volunteer.availability = m_availability->text();
  volunteer.interests = listOf(m_interests->text());
  volunteer.registeredAt = kit::LocalDateTime::now();
  // Stays busy through both steps of _save, the registration and the card, so a second press
  // cannot register the same form meanwhile.
  ngoSetBusy(m_register, true);
  kit::detached(_save(QPointer<VolunteerManagementPage>(this), &m_container, std::move(volunteer)),
                kVolunteerPageTag);
}

QCoro::Task<> VolunteerManagementPage::_save(QPointer<VolunteerManagementPage> page,
                                             kit::ProviderContainer* container, VolunteerProfile volunteer) {
  try {
    // The order matters: the id comes from the registration and is put into the profile before the
    // card is made. The profile is therefore passed on without being moved from, and a failed
    // registration makes no card.
    volunteer.id = co_await container->read(ngoEcosystemServiceProvider).registerVolunteer(volunteer);
    co_await container->read(ngoVolunteerIdServiceProvider).generateAndShare(volunteer);
  } catch (...) {
    // A failure shows nothing; the button is free again for another try.
    if (page) ngoSetBusy(page->m_register, false);
    throw;
  }
  // Closing the page does not stop the task: the card is still made, and only the button and the
  // message are skipped.
  if (!page) co_return;
  ngoSetBusy(page->m_register, false);
  AppSnackBar::show(page, QStringLiteral("Volunteer registered — ID card generated"));
}

QCoro::Task<> VolunteerManagementPage::_reissue(QPointer<VolunteerManagementPage> page, NgoVolunteerIdService* cards,
                                                VolunteerProfile volunteer) {
  // Kept apart because the profile is moved into the card service below, while the id is needed
  // afterwards.
  const QString id = volunteer.id;
  // One card at a time per volunteer: a second press while it is made would share it twice.
  if (IconButton* button = page->m_cardButtons.value(id)) button->setEnabled(false);
  try {
    co_await cards->generateAndShare(std::move(volunteer));
  } catch (...) {
    // The button is looked up again instead of being remembered: a feed that arrived meanwhile may
    // have rebuilt the rows and deleted the old one, or the volunteer may no longer be listed,
    // which gives null.
    if (page && page->m_cardButtons.value(id)) page->m_cardButtons.value(id)->setEnabled(true);
    throw;
  }
  if (page && page->m_cardButtons.value(id)) page->m_cardButtons.value(id)->setEnabled(true);
}

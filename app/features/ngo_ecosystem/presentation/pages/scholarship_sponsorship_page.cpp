/*
 * Builds the pledge form and, for administrators, the sponsorship history. The button runs
 * _sponsor, which checks the fields, fills a ScholarshipSponsorship and hands it to _save; _save
 * awaits the store, frees the button and thanks the sponsor. The history is fed apart from the
 * form: each feed from watchScholarships makes _render rebuild the rows. The form keeps its values
 * after a pledge is recorded.
 */
#include "features/ngo_ecosystem/presentation/pages/scholarship_sponsorship_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kScholarshipPageTag = QStringLiteral("ScholarshipSponsorshipPage");
// Fills the select box and is searched again in _sponsor to turn the chosen name into its type, so
// both always offer and accept the same types.
constexpr ScholarshipType kSponsorshipTypes[] = {ScholarshipType::individual, ScholarshipType::girlsEducation,
                                                 ScholarshipType::merit};

}  // namespace

ScholarshipSponsorshipPage::ScholarshipSponsorshipPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("scholarshipSponsorshipPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("scholarshipColumn")});
  m_type = column->add(new SelectBox({.label = BiText("Scholarship Type"), .name = QStringLiteral("scholarshipType")}));
  QList<SelectOption> types;
  for (ScholarshipType t : kSponsorshipTypes) types.append({nameOf(t), BiText(labelOf(t))});
  m_type->setChoices(types, nameOf(ScholarshipType::individual));
  m_student = ngoTextField(column, "Student Name", "scholarshipStudent");
  m_sponsor = ngoTextField(column, "Sponsor Name", "scholarshipSponsor");
  m_contact = ngoTextField(column, "Contact", "scholarshipContact");
  m_amount = ngoTextField(column, "Amount (₹)", "scholarshipAmount");
  m_amount->setText(QStringLiteral("5000"));
  // An input method hint only suggests a keyboard for numbers; it does not stop other text, so
  // _sponsor still has to parse what was typed.
  m_amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  m_sponsorButton = new CommonPrimaryButton(BiText("Sponsor Student", "छात्र को प्रायोजित करें"),
                                            [this] { _sponsor(); }, {.icon = AppIcons::school});
  m_sponsorButton->setObjectName(QStringLiteral("scholarshipSponsorButton"));
  column->add(m_sponsorButton, 0, Qt::AlignLeft);
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);
  // The stored pledges hold the sponsors' contacts, which only the NGO's administrators read.
  if (store.callerIsAdministrator()) {
    column->add(new AppDivider);
    column->add(new AppText(BiText("Sponsorship History"), {.role = AppType::title}));
    m_list = ngoListArea(column);
    // Shows the empty text until the first feed arrives. m_list must already be set, as _render
    // uses it unchecked.
    _render({});
    m_stream = store.watchScholarships();
    // The callback captures the page, so the subscription is held as its member. Members are
    // destroyed in reverse order of declaration, which ends the subscription before the stream it
    // came from.
    m_subscription =
        m_stream->listen([this](const NgoFeed<ScholarshipSponsorship>& feed) { _render(feed.items); });
  }
  column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Scholarship Sponsorship", "छात्रवृत्ति"), column);
}

std::optional<double> ScholarshipSponsorshipPage::amountOf(const QString& text) {
  bool ok = false;
  const double amount = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(amount)) return std::nullopt;
  return amount;
}

void ScholarshipSponsorshipPage::_render(const QList<ScholarshipSponsorship>& all) {
  ngoClearList(m_list);
  m_rows.clear();
  if (all.isEmpty()) {
    m_list->addWidget(ngoEmptyText(QStringLiteral("No sponsorships yet")));
    return;
  }
  for (const ScholarshipSponsorship& s : all) {
    const QString below = labelOf(s.type) + QStringLiteral(" · ") + s.sponsorName;
    // The amount goes through paise to whole rupees, so no fraction is shown, and QString::number
    // adds no grouping: 5000 reads "₹5000".
    const QString amount = QStringLiteral("₹") + QString::number(kit::wholeRupeesOf(kit::paiseOf(s.amount)));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("scholarshipRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, AppSpace::xxs, 0, AppSpace::xxs);
    layout->setSpacing(AppSpace::m);
    layout->addWidget(new AppIconView(AppIcons::school, {.size = 24, .color = AppColors::success}), 0,
                      Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(ngoPlainText(s.studentName, {.role = AppType::bodyLarge.weighted(600)}));
    texts->addWidget(ngoPlainText(below, {.color = AppColors::secondaryText}));
    layout->addLayout(texts, 1);
    layout->addWidget(ngoPlainText(amount, {.role = AppType::bodyLarge.weighted(600), .wrap = false}), 0,
                      Qt::AlignVCenter);
    m_list->addWidget(row);
    m_rows.append({s.studentName, below, amount});
  }
}

void ScholarshipSponsorshipPage::_sponsor() {
  // Errors of an earlier press are removed first, or a corrected field would keep its message. The
  // contact is left out because it is optional and never gets an error.
  for (TextField* f : {m_student, m_sponsor, m_amount}) f->setError(std::nullopt);
  bool complete = true;
  if (m_student->text().isEmpty()) {
    m_student->setError(BiText("Enter the student's name", "छात्र का नाम लिखें"));
    complete = false;
  }
  if (m_sponsor->text().isEmpty()) {
    m_sponsor->setError(BiText("Enter the sponsor's name", "प्रायोजक का नाम लिखें"));
    complete = false;
  }
  const std::optional<double> amount = amountOf(m_amount->text());
  // The empty optional has to be tested before it is read. A text such as "0.5" parses but is
  // still refused, being under one rupee.
  if (!amount || *amount < 1) {
    m_amount->setError(BiText("Enter an amount of at least ₹1", "कम से कम ₹1 की राशि लिखें"));
    complete = false;
  }
  // Returning only after all the checks lets one press mark every field that needs attention.
  if (!complete) return;
  ScholarshipSponsorship s;
  s.ngoId = kNgoEcosystemNgoId;
  s.schoolId = std::nullopt;
  s.studentName = m_student->text();
  const std::optional<QString> chosen = m_type->value();
  for (ScholarshipType t : kSponsorshipTypes) {
    // An empty optional equals no name, so without a choice s.type keeps the default of its
    // struct.
    if (chosen == nameOf(t)) s.type = t;
  }
  s.sponsorName = m_sponsor->text();
  s.sponsorContact = m_contact->text();
  s.amount = *amount;
  s.sponsoredAt = kit::LocalDateTime::now();
  // Set before the task starts, since _save may finish, and free the button, before kit::detached
  // is even called.
  ngoSetBusy(m_sponsorButton, true);
  kit::detached(_save(QPointer<ScholarshipSponsorshipPage>(this), &m_container.read(ngoEcosystemServiceProvider),
                      std::move(s)),
                kScholarshipPageTag);
}

QCoro::Task<> ScholarshipSponsorshipPage::_save(QPointer<ScholarshipSponsorshipPage> page,
                                                NgoEcosystemService* store, ScholarshipSponsorship scholarship) {
  try {
    co_await store->addScholarship(std::move(scholarship));
  } catch (...) {
    if (page) ngoSetBusy(page->m_sponsorButton, false);
    // The button is freed for another try, then the exception goes on out of the task; no thanks
    // are shown for a failed write.
    throw;
  }
  if (!page) co_return;
  ngoSetBusy(page->m_sponsorButton, false);
  AppSnackBar::show(page, QStringLiteral("Scholarship recorded — thank you!"));
}

/*
 * Builds the whole dashboard once, in the constructor, from sample figures and a static table of
 * tiles, and afterwards keeps one part of it live: the chip with the NGO's id. The hero, the
 * school cards and the tile sections go into one column, which is handed to the page scaffold
 * together with the admin button. The chip is then filled from the current user, and filled again
 * when that provider reports a change. Tiles and admin button leave the page the same way, by a
 * push on the router found from this widget.
 */
#include "features/ngo/presentation/pages/ngo_dashboard_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_hero.h"
#include "shared/widgets/brand_hero_chip.h"
#include "shared/widgets/brand_section.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/progress_line.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The NGO's id where the profile names none.
const QString kDefaultNgoId = QStringLiteral("ngo_001");

struct SchoolSummary {
  QString name;
  QString village;
  // Attendance and syllabus are fractions from 0 to 1: metricBar multiplies them by 100 for the
  // text and gives the bar the fraction as it stands.
  double attendance;
  double syllabus;
  int students;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The students add up to 420 + 210 + 145 = 775 in 3 schools, which the hero states as fixed text;
// a changed row here needs that text changed too.
const QList<SchoolSummary>& sampleSchools() {
  static const QList<SchoolSummary> schools{
      {"Vidya Niketan Senior Secondary School", "Sonpur", 0.91, 0.68, 420},
      {"Gyan Deep Middle School", "Ramgarh", 0.87, 0.61, 210},
      {"Ankur Primary School", "Devipura", 0.84, 0.55, 145},
  };
  return schools;
}

// One labelled share: "Attendance 91%" above a thin bar on a pale tint of its colour. The labels stay
// English in both languages.
QWidget* metricBar(const QString& label, double ratio, QRgb color, const QString& name) {
  auto* box = new QWidget;
  box->setObjectName(name);
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppSpace::xs);
  // The layout already belongs to the box, so addWidget makes the label a child of the box, which
  // deletes it; the same goes for the bar below.
  rows->addWidget(new AppText(BiText(label + " " + kit::fixed(ratio * 100, 0) + "%"),
                              {.role = AppType::caption, .color = AppColors::secondaryText, .wrap = false,
                               .name = name + QStringLiteral("Label")}));
  // The tint keeps the colour and lowers its alpha to qRound(255 * 0.12) = 31, so a new colour
  // needs no second constant for its track.
  const QRgb tint = qRgba(qRed(color), qGreen(color), qBlue(color), qRound(255 * 0.12));
  auto* bar = new ProgressLine(tint, color, 6);
  bar->setFraction(ratio);
  rows->addWidget(bar);
  return box;
}

QWidget* schoolCard(const SchoolSummary& school) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("schoolCard")});
  card->column()->setSpacing(AppSpace::s);
  card->add(new AppText(BiText(school.name), {.role = AppType::bodyLarge.weighted(700), .name = "schoolName"}));
  card->add(new AppText(BiText(QStringLiteral("📍 ") + school.village + " · " + QString::number(school.students) +
                               " students"),
                        {.role = AppType::caption, .color = AppColors::secondaryText, .name = "schoolLine"}));
  auto* bars = new QHBoxLayout;
  bars->setSpacing(AppSpace::l);
  // Equal stretch factors let the two bars share the width of the card evenly.
  bars->addWidget(metricBar("Attendance", school.attendance, AppColors::success, "attendanceBar"), 1);
  bars->addWidget(metricBar("Syllabus", school.syllabus, AppColors::primary, "syllabusBar"), 1);
  // The row and its bars have no parent until this call, which passes them to the card.
  card->column()->addLayout(bars);
  return card;
}

}  // namespace

// The order here is the order on the page. The table holds routes but no callbacks: the
// constructor adds the push, so the sections can be read without a page.
const QList<RouteTileSection>& NgoDashboardPage::tileSections() {
  static const QList<RouteTileSection> sections{
      {"donations",
       BiText("Donations & Funding", "दान व वित्तपोषण"),
       AppIcons::volunteerActivism,
       std::nullopt,
       {{BiText("Donations", "दान"), AppIcons::volunteerActivism, "/donate"_screen},
        {BiText("Campaigns", "अभियान"), AppIcons::campaign, "/campaigns"_screen},
        {BiText("CSR"), AppIcons::business, "/csr_donations"_screen},
        {BiText("Donation QR", "दान QR"), AppIcons::qrCode, "/donation_qr"_screen},
        {BiText("Payment Setup", "भुगतान सेटअप"), AppIcons::payments, "/ngo_payment"_screen},
        {BiText("Reconciliation", "मिलान"), AppIcons::factCheck, "/reconciliation_reports"_screen},
        {BiText("Transparency", "पारदर्शिता"), AppIcons::visibility, "/transparency"_screen}}},
      {"operations",
       BiText("Operations", "संचालन"),
       AppIcons::dashboard,
       std::nullopt,
       {{BiText("NGO Hub"), AppIcons::hub, "/ngo_hub"_screen},
        {BiText("Verify Cert", "प्रमाणपत्र जाँच"), AppIcons::verified, "/certificate_verify"_screen},
        {BiText("ERP Hub"), AppIcons::accountTree, "/erp"_screen},
        {BiText("Assessment", "मूल्यांकन"), AppIcons::grading, "/assessment"_screen},
        {BiText("Calendar", "कैलेंडर"), AppIcons::event, "/calendar"_screen},
        {BiText("Attendance", "उपस्थिति"), AppIcons::personCheck, "/attendance"_screen},
        {BiText("Smart Board", "स्मार्ट बोर्ड"), AppIcons::smartDisplay, "/smart_board"_screen}}},
  };
  return sections;
}


NgoDashboardPage::NgoDashboardPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("NgoDashboardPage"));
  auto* column = new PageColumn(
      {.width = PageColumn::Width::dashboard, .spacing = AppSpace::l, .name = QStringLiteral("ngoDashboardColumn")});

  // Starts with an empty label, because the user is read at the end of the constructor, and is
  // made before the hero since the hero takes it in its list.
  m_chip = new BrandHeroChip(AppIcons::apartment, BiText());
  m_chip->setObjectName(QStringLiteral("ngoChip"));
  auto* hero = new BrandHero(
      BiText("NGO Impact Dashboard", "एनजीओ प्रभाव डैशबोर्ड"),
      BiText("3 Schools · 775 Students · 91% Avg Attendance", "3 स्कूल · 775 छात्र · 91% औसत उपस्थिति"), {m_chip});
  hero->setObjectName(QStringLiteral("ngoHero"));
  column->add(hero);

  auto* cards = new QWidget;
  auto* cardRows = new QVBoxLayout(cards);
  cardRows->setContentsMargins(0, 0, 0, 0);
  cardRows->setSpacing(AppSpace::m);
  for (const SchoolSummary& school : sampleSchools()) cardRows->addWidget(schoolCard(school));
  auto* performance = new BrandSection(BiText("School Performance", "स्कूल प्रदर्शन"), AppIcons::school, cards);
  performance->setObjectName(QStringLiteral("schoolPerformance"));
  column->add(performance);

  for (const RouteTileSection& section : tileSections()) {
    // A null result leaves the section out of the column. The callback captures the page, so it
    // must not run once the page is gone.
    if (BrandSection* card = RouteTileGrid::section(section, [this](const QString& route) { _push(route); })) {
      column->add(card);
    }
  }
  // Takes up the spare height, so that the sections stay together at the top of a tall window.
  column->addStretch(1);

  auto* admin = AppBarActions::icon(AppIcons::adminPanelSettings, [this] { _push("/admin"_screen); },
                                    BiText("Admin Panel"));
  admin->setObjectName(QStringLiteral("adminPanelButton"));
  AppPageScaffold::fill(this, container, BiText("NGO Dashboard", "एनजीओ"), column, {.showBackButton = false, .actions = {admin}});

  // The first fill is made by hand and the listener repeats it on changes. Both write to m_chip,
  // so they must come after its creation.
  _showUser();
  m_container.listen(currentUserProvider, this, [this] { _showUser(); });
}

// A missing id and an empty one are treated alike: both show kDefaultNgoId. The presence test has
// to stand first, as the id is dereferenced right after it.
void NgoDashboardPage::_showUser() {
  const AppUser& user = m_container.read(currentUserProvider);
  const QString ngoId = user.ngoId && !user.ngoId->isEmpty() ? *user.ngoId : kDefaultNgoId;
  m_chip->setLabel(BiText(ngoId));
}

// The router is looked up at each push instead of being kept; where none is found, the tap does
// nothing.
void NgoDashboardPage::_push(const QString& route) {
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}

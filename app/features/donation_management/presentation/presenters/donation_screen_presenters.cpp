/*
 * Turns campaigns, donation records and form text into the strings, records and figures that the
 * donation pages show or store. Form input passes through typedNumber, and displayed money and
 * dates mostly through rupees and shortDate. isUsersDonation selects what donorSummary adds up,
 * and both access checks rest on one role test. No state is kept between calls; csrFromForm also
 * reads the clock.
 */
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"

#include "core/auth/domain/app_user.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "kit/money.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace donation_screens {

// Converts to paise before rounding to rupees: 249.60 becomes 24960 paise and then "₹250". Digits
// are not grouped, so 100000 reads "₹100000".
QString rupees(double amount) {
  return QStringLiteral("₹") + QString::number(kit::wholeRupeesOf(kit::paiseOf(amount)));
}

QString shortDate(const kit::LocalDateTime& when) { return when.toQDate().toString(QStringLiteral("d/M/yyyy")); }

// Spaces around the number are ignored, so " 2500 " gives 2500, while "abc" gives none. Zero and
// negative numbers pass; limits are the caller's matter.
std::optional<double> typedNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

DonationCampaign newCampaign(const QString& title, const QString& titleHi, const QString& goalText,
                             DonationCategory category) {
  DonationCampaign campaign;
  campaign.ngoId = QStringLiteral("ngo_001");
  campaign.title = title;
  campaign.titleHi = titleHi;
  campaign.goalAmount = typedNumber(goalText).value_or(kDefaultCampaignGoal);
  campaign.raisedAmount = 0;
  campaign.category = category;
  campaign.isActive = true;
  return campaign;
}

QString campaignTitle(const DonationCampaign& campaign) { return campaign.title + QStringLiteral(" / ") + campaign.titleHi; }

// Cuts the paise off where rupees() rounds: 2500.75 raised of 10000 reads "₹2500 / ₹10000 (25%)",
// though rupees() would give "₹2501". The line thus never shows a rupee not yet reached.
QString campaignProgressLine(const DonationCampaign& campaign) {
  // Whole rupees with the paise dropped, as a donor reads a target.
  const auto whole = [](double amount) { return QString::number(kit::paiseOf(amount) / 100); };
  return QStringLiteral("₹%1 / ₹%2 (%3%)")
      .arg(whole(campaign.raisedAmount), whole(campaign.goalAmount),
           QString::number(qRound(campaign.progress() * 100)));
}

std::optional<CsrDonation> csrFromForm(const QString& company, const QString& contactPerson,
                                       const QString& email, const QString& mobile, const QString& amountText) {
  // An unreadable amount becomes 0 and so fails the same test as one that is too small: 0.99 is
  // refused, 1 is accepted.
  const double amount = typedNumber(amountText).value_or(0);
  if (company.isEmpty() || amount < 1) return std::nullopt;
  CsrDonation csr;
  csr.ngoId = QStringLiteral("ngo_001");
  csr.companyName = company;
  csr.contactPerson = contactPerson;
  csr.contactEmail = email;
  csr.contactMobile = mobile;
  csr.amount = amount;
  csr.donatedAt = kit::LocalDateTime::now();
  return csr;
}

// The id must be set before this call, since it becomes both the row's id and the end of the
// receipt number; csrFromForm does not set it. Category, payment method and status are fixed
// values, the same for each CSR row.
DonationRecord csrAsDonation(const CsrDonation& csr) {
  DonationRecord d;
  d.id = csr.id;
  d.ngoId = csr.ngoId;
  d.donorName = csr.companyName;
  d.donorEmail = csr.contactEmail;
  d.donorMobile = csr.contactMobile;
  d.amount = csr.amount;
  d.category = DonationCategory::generalFund;
  d.paymentMethod = PaymentMethod::bankTransfer;
  d.status = DonationStatus::completed;
  d.showPublicly = true;
  d.receiptNumber = QStringLiteral("CSR-") + csr.id;
  d.isCsr = true;
  d.companyName = csr.companyName;
  d.donatedAt = csr.donatedAt;
  return d;
}

// The tests for empty fields matter: without them a user with no mobile would match each donation
// that has none. The comparison is case-sensitive.
bool isUsersDonation(const AppUser& user, const DonationRecord& donation) {
  return (!user.email.isEmpty() && user.email == donation.donorEmail) ||
         (!user.mobile.isEmpty() && user.mobile == donation.donorMobile);
}

// A donation matching by both e-mail and mobile is still counted once. Adding whole paise keeps
// the total exact: three gifts of 0.10 make 30 paise, with no floating-point remainder.
DonorSummary donorSummary(const AppUser& user, const QList<DonationRecord>& donations) {
  DonorSummary summary;
  for (const DonationRecord& d : donations) {
    if (!isUsersDonation(user, d)) continue;
    summary.donations.append(d);
    summary.totalPaise += kit::paiseOf(d.amount);
    if (!summary.causes.contains(d.category)) summary.causes.append(d.category);
  }
  return summary;
}

QString historyTitle(const DonationRecord& donation) {
  return rupees(donation.amount) + QStringLiteral(" — ") + DonationCategoryX::labelHi(donation.category);
}

QString historySubtitle(const DonationRecord& donation) {
  QString text = donation.receiptNumber + QLatin1Char('\n') + shortDate(donation.donatedAt);
  if (donation.impactMessage) text += QLatin1Char('\n') + *donation.impactMessage;
  return text;
}

QString wallPlace(const QString& city, const QString& state) {
  // The comma needs both parts: "Pune" with an empty state stays "Pune", and two empty parts give
  // an empty text.
  const QString separator = !city.isEmpty() && !state.isEmpty() ? QStringLiteral(", ") : QString();
  return city + separator + state;
}

QString wallPlace(const DonationRecord& donation) { return wallPlace(donation.city, donation.state); }

QString wallPlace(const PublicDonation& donation) { return wallPlace(donation.city, donation.state); }

QString wallDetails(const PublicDonation& donation) {
  return wallPlace(donation) + QLatin1Char('\n') + donation.purpose + QStringLiteral(" · ") +
         shortDate(donation.donatedAt);
}

QString wallInitial(const QString& displayName) {
  // Must come first, because front() requires a string that is not empty.
  if (displayName.isEmpty()) return QStringLiteral("?");
  // A character beyond the basic plane is two code units; half of one draws as a box.
  return displayName.left(displayName.front().isHighSurrogate() ? 2 : 1);
}

// With nothing used and a balance of 0 this gives 0 and 1, a full circle of "Balance". Used 800
// with a balance of -300 gives 800 and 1.
TransparencyPie transparencyPie(const DonationStats& stats) {
  return {.used = std::max(stats.utilizedTotal, 0.0), .balance = std::max(stats.balance, 1.0)};
}

bool readsPrivateDonations(const AppUser& user) {
  return user.role == UserRole::superAdmin || user.role == UserRole::ngoAdmin;
}

// Follows the rule for private donations because the whole leaderboard shows donors by their
// contacts; changing that rule changes both.
bool readsWholeLeaderboard(const AppUser& user) { return readsPrivateDonations(user); }

// Ranks count from 1, so an index starting at 0 would give the leader the default colour.
QRgb rankColor(int rank) {
  switch (rank) {
    case 1: return DonationLook::rankGold;
    case 2: return DonationLook::rankSilver;
    case 3: return DonationLook::rankBronze;
    default: return DonationLook::rankOther;
  }
}

}  // namespace donation_screens

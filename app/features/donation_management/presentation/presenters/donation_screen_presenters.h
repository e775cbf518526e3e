#pragma once

#include "core/donations/csr_donation.h"
#include "core/donations/donation_campaign.h"
#include "core/donations/donation_record.h"
#include "core/donations/donation_stats.h"
#include "core/donations/public_donation.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

struct AppUser;

// What the NGO's donation pages show and build, kept apart from the widgets so that tests can drive it.
// Amounts are counted in whole paise; dates read day/month/year without leading zeros.
namespace donation_screens {

// "₹" and the amount with no decimals (rounded to the nearest rupee).
QString rupees(double amount);
QString shortDate(const kit::LocalDateTime& when);

// A number as people type it; none for anything else (letters, an empty field, an infinity).
std::optional<double> typedNumber(const QString& text);

// --- Campaigns
constexpr double kDefaultCampaignGoal = 100000;
// A new campaign of "ngo_001" as the dialog makes it: the titles as typed, the goal typed (100,000 when
// it is not a number), nothing raised yet, active.
DonationCampaign newCampaign(const QString& title, const QString& titleHi, const QString& goalText,
                             DonationCategory category);
QString campaignTitle(const DonationCampaign& campaign);  // "English / Hindi"
// "₹raised / ₹goal (percent%)": both amounts as whole rupees with the decimals dropped, the share of the
// goal limited to 0..100.
QString campaignProgressLine(const DonationCampaign& campaign);

// --- CSR
// The record the form makes, or none (nothing is recorded) when the company is empty or the amount is
// below 1 rupee or no number.
std::optional<CsrDonation> csrFromForm(const QString& company, const QString& contactPerson,
                                       const QString& email, const QString& mobile, const QString& amountText);
// The record as a row of the donor spreadsheet: the company by name (never anonymous), the receipt
// "CSR-" and the record's id.
DonationRecord csrAsDonation(const CsrDonation& csr);

// --- Donor dashboard
// The user's own donation: the e-mail or the mobile, when the user has one, equals the donor's exactly.
// A name never links a donation, since another donor may bear the same one.
bool isUsersDonation(const AppUser& user, const DonationRecord& donation);
struct DonorSummary {
  QList<DonationRecord> donations;    // the user's, in the list's order
  qint64 totalPaise = 0;
  QList<DonationCategory> causes;     // distinct, in the order first met
};
DonorSummary donorSummary(const AppUser& user, const QList<DonationRecord>& donations);
// "₹amount — Hindi category" and below it the receipt, the date and, when there is one, the impact.
QString historyTitle(const DonationRecord& donation);
QString historySubtitle(const DonationRecord& donation);

// --- Donor wall and transparency
// "city, state", or whichever of the two there is.
QString wallPlace(const QString& city, const QString& state);
QString wallPlace(const DonationRecord& donation);
QString wallPlace(const PublicDonation& donation);
// The wall card's two lines: the place, then the purpose, " · " and the date.
QString wallDetails(const PublicDonation& donation);
// The first character of the display name, "?" without one.
QString wallInitial(const QString& displayName);
// The chart's two sections: "Used" at least 0, "Balance" at least 1 so that it is always drawn.
struct TransparencyPie {
  double used = 0;
  double balance = 1;
};
TransparencyPie transparencyPie(const DonationStats& stats);
constexpr int kRecentDonations = 10;

// --- Leaderboard
// Who sees the whole leaderboard (the donors by their contacts and the CSR companies): the super
// administrator and the NGO administrators; everybody else, signed in or not, sees the donors' public
// ranking.
bool readsWholeLeaderboard(const AppUser& user);
// Whether the user reads the NGO's donations themselves (its administrators); everyone else reads the
// public records.
bool readsPrivateDonations(const AppUser& user);
// The rank badge's colour: gold, silver and bronze for the first three, the NGO's dark green after.
QRgb rankColor(int rank);

}  // namespace donation_screens

#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class DonationFirestoreService;

// Never stored; the order is the order in which badges are earned and shown.
enum class DonorBadge { bronze, silver, gold, platinum, educationHero };

struct DonorBadgeX {
  // English in both languages: "Bronze Donor".
  static QString label(DonorBadge badge);
};

// One row of the donor leaderboard: a donor (under their key) or a CSR company.
struct LeaderboardEntry {
  QString name;  // "Anonymous Donor" when the donor's newest donation asked not to be shown
  double total = 0;
  bool isCsr = false;
  QList<DonorBadge> earnedBadges;  // in enum order

  bool operator==(const LeaderboardEntry&) const = default;
};

// Ranks the donors and CSR companies of "ngo_001" by what they gave and awards their badges. Totals and
// thresholds are counted in whole paise, so 499.99 stays below 500 whatever order the donations come in.
class NgoBadgeService {
 public:
  explicit NgoBadgeService(DonationFirestoreService& store) : m_store(store) {}

  static QList<DonorBadge> computeBadges(int educationCount, double total);

  // The donors (keyed by leaderboardKeyOf: mobile, else e-mail, else name) and the companies (several records of one
  // company are summed), highest total first; equal totals keep the order their keys were first met.
  // With monthlyOnly, only donations and records of the current calendar month. A failed read of the
  // store fails the task.
  // Reads the donations with their contacts and the CSR records, which only the NGO's administrators may.
  QCoro::Task<QList<LeaderboardEntry>> buildLeaderboard(bool monthlyOnly = false);
  // The same ranking of the donors from their public records (keyed by their donor key, which gathers
  // the same donations), for anyone: the companies' CSR records are not public, so they are left out.
  QCoro::Task<QList<LeaderboardEntry>> buildPublicLeaderboard(bool monthlyOnly = false);

 private:
  DonationFirestoreService& m_store;
};

extern const kit::Provider<NgoBadgeService> ngoBadgeServiceProvider;

/*
 * Builds the donor leaderboards from one delivery of each feed they need. Records are folded into
 * Aggregates under a donor or company key, then ranked() sorts the sums and awards badges from
 * them. The full and the public board share this path and differ in the feeds they read and in
 * where the donor key comes from. Money is summed and compared as integer paise and turned back
 * into rupees only for the finished entry.
 */
#include "features/donation_management/data/services/ngo_badge_service.h"

#include "core/cloud/live_list.h"
#include "core/donations/donation_firestore_service.h"
#include "core/l10n/app_locale.h"
#include "kit/date_time.h"
#include "kit/money.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>
#include <vector>

const kit::Provider<NgoBadgeService> ngoBadgeServiceProvider{
    "ngoBadgeServiceProvider", [](kit::Ref& ref) {
      // The service keeps a reference to this store, so the store must outlive it.
      return std::make_shared<NgoBadgeService>(ref.read(donationFirestoreServiceProvider));
    }};

QString DonorBadgeX::label(DonorBadge badge) {
  switch (badge) {
    case DonorBadge::bronze: return QStringLiteral("Bronze Donor");
    case DonorBadge::silver: return QStringLiteral("Silver Donor");
    case DonorBadge::gold: return QStringLiteral("Gold Donor");
    case DonorBadge::platinum: return QStringLiteral("Platinum Donor");
    case DonorBadge::educationHero: return QStringLiteral("Education Hero");
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can still
  // warn about a badge that has no case.
  return {};
}

namespace {

struct Threshold {
  DonorBadge badge;
  qint64 paise;
};
// The last two digits are paise: 2'500'00 is 250000 paise, or 2500 rupees. The rows rise in enum
// order, which gives the earned badges that order as well.
constexpr Threshold kAmountBadges[] = {{DonorBadge::bronze, 500'00},
                                       {DonorBadge::silver, 2'500'00},
                                       {DonorBadge::gold, 10'000'00},
                                       {DonorBadge::platinum, 50'000'00}};
constexpr int kEducationHeroDonations = 3;

// Badges add up and do not replace each other: 12000 rupees is 1200000 paise, which passes the
// first three thresholds and gives bronze, silver and gold. Three education donations add the hero
// badge at the end, whatever the total.
QList<DonorBadge> badgesForPaise(int educationCount, qint64 totalPaise) {
  QList<DonorBadge> badges;
  for (const Threshold& t : kAmountBadges)
    if (totalPaise >= t.paise) badges.append(t.badge);
  if (educationCount >= kEducationHeroDonations) badges.append(DonorBadge::educationHero);
  return badges;
}

// What one leaderboard gathers under a key while it is built.
struct DonorAgg {
  QString name;
  bool showPublicly = true;
  qint64 totalPaise = 0;
  int donationCount = 0;
  // Raised only by addDonation, so it stays 0 for a company, which therefore earns amount badges
  // only.
  int educationCount = 0;
  bool isCsr = false;
};

// The accumulators in the order their keys were first met.
class Aggregates {
 public:
  // The name and the flags count only when the key is new; later calls with that key leave them as
  // they were. The returned reference is good only until the next new key, since push_back may
  // move the elements.
  DonorAgg& at(const QString& key, const QString& name, bool showPublicly, bool isCsr) {
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) return m_aggs[*found];
    // The index is stored before the push, while the size is still the position the new element
    // will take.
    m_index.insert(key, m_aggs.size());
    m_aggs.push_back({.name = name, .showPublicly = showPublicly, .isCsr = isCsr});
    return m_aggs.back();
  }
  // A donation under its donor's key; the newest donation met names the donor and decides whether
  // they are shown.
  void addDonation(const QString& key, const QString& name, bool showPublicly, double amount,
                   DonationCategory category) {
    DonorAgg& agg = at(key, name, showPublicly, false);
    agg.totalPaise += kit::paiseOf(amount);
    agg.donationCount += 1;
    if (category == DonationCategory::education) agg.educationCount += 1;
  }

  // The entries, highest total first; equal totals keep the order their keys were first met.
  QList<LeaderboardEntry> ranked() const {
    // The sort key stays in integer paise beside the entry, so ties are exact and do not depend on
    // comparing doubles.
    struct Ranked {
      qint64 paise;
      LeaderboardEntry entry;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(m_aggs.size());
    // A hidden donor still has a separate ranked row; only the name is replaced, so several rows
    // may carry this text.
    const QString anonymous = ::tr("Anonymous Donor", "गुमनाम दाता");
    for (const DonorAgg& agg : m_aggs) {
      ranked.push_back({agg.totalPaise,
                        {.name = agg.showPublicly ? agg.name : anonymous,
                         .total = kit::rupeesOf(agg.totalPaise),
                         .isCsr = agg.isCsr,
                         .earnedBadges = badgesForPaise(agg.educationCount, agg.totalPaise)}});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.paise > b.paise; });
    QList<LeaderboardEntry> entries;
    entries.reserve(qsizetype(ranked.size()));
    for (Ranked& r : ranked) entries.append(std::move(r.entry));
    return entries;
  }

 private:
  // Maps a key to its position in m_aggs; positions stay valid when the vector grows, where
  // pointers would not.
  QHash<QString, qsizetype> m_index;
  std::vector<DonorAgg> m_aggs;
};

// The year is compared too, or the same month of an earlier year would count as current.
bool sameMonth(const kit::LocalDateTime& a, const kit::LocalDateTime& b) {
  return a.year() == b.year() && a.month() == b.month();
}

// Turns a feed's error into an exception, so a failed read fails the caller's task and is not
// mistaken for an empty list.
template <class T>
QList<T> itemsOrThrow(const DonationFeed<T>& feed) {
  if (feed.error) throw std::runtime_error(feed.error->toStdString());
  return feed.items;
}

}  // namespace

QList<DonorBadge> NgoBadgeService::computeBadges(int educationCount, double total) {
  return badgesForPaise(educationCount, kit::paiseOf(total));
}

QCoro::Task<QList<LeaderboardEntry>> NgoBadgeService::buildLeaderboard(bool monthlyOnly) {
  // Taken once before the reads, so every record is held against the same month even if midnight
  // passes while waiting.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  auto donationStream = m_store.watchDonations(DonationFirestoreService::kNgoId);
  const DonationFeed<DonationRecord> donationFeed = co_await firstDelivery(donationStream);
  const QList<DonationRecord> donations = itemsOrThrow(donationFeed);
  // The company records are requested only after the donations arrived without an error.
  auto csrStream = m_store.watchCsr();
  const DonationFeed<CsrDonation> csrFeed = co_await firstDelivery(csrStream);
  const QList<CsrDonation> csrRecords = itemsOrThrow(csrFeed);

  Aggregates aggs;
  for (const DonationRecord& d : donations) {
    if (monthlyOnly && !sameMonth(d.donatedAt, now)) continue;
    aggs.addDonation(leaderboardKeyOf(d), d.donorName, d.showPublicly, d.amount, d.category);
  }
  // A company that gave more than once is one row with the sum, so no contribution hides another.
  for (const CsrDonation& c : csrRecords) {
    if (monthlyOnly && !sameMonth(c.donatedAt, now)) continue;
    // The prefix keeps a company apart from a donor whose key is the same text. Companies enter
    // after the donors, so on equal totals the donor ranks first. The name must match exactly for
    // records to be summed.
    DonorAgg& agg = aggs.at(QStringLiteral("csr_") + c.companyName, c.companyName, true, true);
    agg.totalPaise += kit::paiseOf(c.amount);
    agg.donationCount += 1;
  }
  co_return aggs.ranked();
}

QCoro::Task<QList<LeaderboardEntry>> NgoBadgeService::buildPublicLeaderboard(bool monthlyOnly) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  auto donationStream = m_store.watchPublicDonations();
  const DonationFeed<PublicDonation> donationFeed = co_await firstDelivery(donationStream);
  const QList<PublicDonation> donations = itemsOrThrow(donationFeed);

  Aggregates aggs;
  for (const PublicDonation& d : donations) {
    if (monthlyOnly && !sameMonth(d.donatedAt, now)) continue;
    // The key comes ready from the public record, as no contact is read here to derive it.
    aggs.addDonation(d.donorKey, d.donorName, d.showPublicly, d.amount, d.category);
  }
  co_return aggs.ranked();
}

#pragma once

#include "core/donations/csr_donation.h"
#include "core/donations/donation_campaign.h"
#include "core/donations/donation_record.h"
#include "core/donations/donation_stats.h"
#include "core/donations/public_donation.h"
#include "core/donations/utilization_record.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// One delivery of a live donation list: the whole list, or why it could not be read (a failed query,
// or a document whose value has the wrong type).
template <class T>
struct DonationFeed {
  QList<T> items;
  std::optional<QString> error;
};

// One delivery of the live totals, or why they could not be computed.
struct DonationStatsFeed {
  std::optional<DonationStats> stats;
  std::optional<QString> error;
};

// The one reader and writer of an NGO's donations, campaigns, CSR donations and utilization records,
// all below "ngos/{ngoId}". Operations without an NGO id work on "ngo_001". Nothing is caught here:
// failed reads and writes, and stored values of the wrong type, fail the task or reach the feed. An NGO
// or campaign id that is not one path segment fails the call before anything is read or written.
class DonationFirestoreService {
 public:
  static inline const QString kNgoId = QStringLiteral("ngo_001");

  explicit DonationFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // The NGO's completed donations, newest first (with publicOnly, only those shown publicly), whole at
  // every change while listened to.
  kit::BroadcastStream<DonationFeed<DonationRecord>> watchDonations(const QString& ngoId,
                                                                    bool publicOnly = false) const;
  // The public records of the NGO's completed donations, newest first (with publicOnly, only those whose
  // donors may be shown): what anyone may read, signed in or not.
  kit::BroadcastStream<DonationFeed<PublicDonation>> watchPublicDonations(bool publicOnly = false) const;
  // The public records of the 100 newest completed donations; anonymity comes from displayName, not from
  // leaving any out.
  kit::BroadcastStream<DonationFeed<PublicDonation>> watchDonorWall() const;
  // Every campaign, active or not, by document id.
  kit::BroadcastStream<DonationFeed<DonationCampaign>> watchCampaigns() const;
  kit::BroadcastStream<DonationFeed<CsrDonation>> watchCsr() const;                // newest first
  kit::BroadcastStream<DonationFeed<UtilizationRecord>> watchUtilization() const;  // latest expense first
  // getStats afresh for every change of the donations, one computation at a time, delivered in the
  // order of the changes. Changes of campaigns or utilization alone deliver nothing.
  kit::BroadcastStream<DonationStatsFeed> watchStatsStream();
  // getPublicStats afresh for every change of the public donation records, as watchStatsStream does.
  kit::BroadcastStream<DonationStatsFeed> watchPublicStatsStream();

  // Completed donations (summed and their distinct contacts: the mobile, else the e-mail, else none),
  // active campaigns and utilization, every amount rounded to the paisa as it is read.
  QCoro::Task<DonationStats> getStats();
  // The same totals from what anyone may read: the public donation records (donors counted by their
  // donor key, so a donor known only by name counts too), the active campaigns and the utilization.
  QCoro::Task<DonationStats> getPublicStats();
  // The donation of that receipt number under any NGO; none when nothing matches.
  QCoro::Task<std::optional<DonationRecord>> getByReceiptNumber(QString receiptNumber);
  // Donations of any status, newest first, whose mobile equals the given one exactly, else (no mobile
  // given) whose e-mail equals the given one exactly; empty with neither.
  QCoro::Task<QList<DonationRecord>> getByContact(std::optional<QString> email,
                                                  std::optional<QString> mobile);

  // Stores the donation under a new id in one batch with its public record (same id) and its campaign's
  // "raisedAmount" increment; a missing campaign fails the save and nothing is written. The receipt
  // number is the record's own,
  // else a new one no stored donation holds (five clashes in a row fail the save, nothing written);
  // the QR text is always made from it. Gives the new id.
  QCoro::Task<QString> saveDonation(DonationRecord record);
  // Merges the campaign into its document; an empty id takes a new one, whose payload then names it.
  // Gives the id.
  QCoro::Task<QString> saveCampaign(DonationCampaign campaign);
  QCoro::Task<> saveCsr(CsrDonation csr);

  // "DON-<local year>-<epoch milliseconds modulo 1,000,000, six digits>" from the process clock; a
  // redraw takes the number of the millisecond `offset` later.
  static QString generateReceiptNumber(int offset = 0);
  // "TESSARO|cert|<ngoId>|<receiptNumber>".
  static QString generateQrCode(const QString& receiptNumber, const QString& ngoId);
  static QString buildImpactMessage(DonationCategory category, double amount);

 private:
  struct StatsWatch;

  QString _ngoPath(const QString& ngoId, const QString& collection) const;
  QCoro::Task<QString> _freeReceiptNumber();
  kit::BroadcastStream<DonationStatsFeed> _watchStats(bool publicView);
  QCoro::Task<> _drainStats(std::shared_ptr<StatsWatch> watch);

  cloud::Firestore& m_db;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<DonationFirestoreService> donationFirestoreServiceProvider;

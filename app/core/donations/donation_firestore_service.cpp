/*
 * Reads, watches and writes the donation data stored below an NGO's document. The list watches
 * turn each snapshot of a live query into a whole new list, while the statistics watch takes a
 * snapshot merely as a signal and fetches its figures anew. A donation is stored twice under one
 * id, in full and as a public record, and saveDonation writes both in one batch together with the
 * campaign's raised amount. Totals are summed in whole paise and turned into rupees at the end.
 */
#include "core/donations/donation_firestore_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/live_list.h"
#include "core/people/student_firestore_service.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QSet>

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

const kit::Provider<DonationFirestoreService> donationFirestoreServiceProvider{
    "donationFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<DonationFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};

namespace {

// Counted after filtering, see watchDonorWall.
constexpr int kDonorWallSize = 100;
// The numbers _freeReceiptNumber tries before it gives up; each try costs one query.
constexpr int kReceiptDraws = 5;

// A live query as whole lists: `read` turns a snapshot into the list (see watchLiveList).
template <class T>
kit::BroadcastStream<DonationFeed<T>> watchDonationQuery(
    const std::function<cloud::Query()>& makeQuery,
    std::function<QList<T>(const cloud::QuerySnapshot&)> read) {
  // The reader is moved into the callback because the stream goes on using it after this function
  // has returned.
  return watchLiveList<DonationFeed<T>>(
      makeQuery, [read = std::move(read)](const cloud::QuerySnapshot& snap, DonationFeed<T>& feed) {
        feed.items = read(snap);
      });
}

// The completed donations of a snapshot in its order; with publicOnly, only those shown publicly.
QList<DonationRecord> completedDonationsOf(const cloud::QuerySnapshot& snap, bool publicOnly) {
  const kit::LocalOffsetBatch offsets;  // every record reads a time or two
  QList<DonationRecord> out;
  for (const cloud::DocumentSnapshot& doc : snap.docs()) {
    DonationRecord record = DonationRecord::fromFirestore(doc.id(), doc.data());
    if (record.status != DonationStatus::completed) continue;
    if (publicOnly && !record.showPublicly) continue;
    out << std::move(record);
  }
  return out;
}

// The same filter for public records. With publicOnly false, records not marked showPublicly stay
// in the list, which is how the donor wall calls it.
QList<PublicDonation> completedPublicOf(const cloud::QuerySnapshot& snap, bool publicOnly) {
  const kit::LocalOffsetBatch offsets;
  QList<PublicDonation> out;
  for (const cloud::DocumentSnapshot& doc : snap.docs()) {
    PublicDonation record = PublicDonation::fromFirestore(doc.id(), doc.data());
    if (record.status != DonationStatus::completed) continue;
    if (publicOnly && !record.showPublicly) continue;
    out << std::move(record);
  }
  return out;
}

// Every document of a snapshot in its order, each made by `make`(id, data).
template <class Make>
auto donationRecordsOf(const cloud::QuerySnapshot& snap, Make make) {
  const kit::LocalOffsetBatch offsets;
  // The element type is whatever `make` returns. The call inside decltype is never run, so both a
  // static fromFirestore and a lambda fit.
  QList<decltype(make(QString(), cloud::Map()))> out;
  for (const cloud::DocumentSnapshot& doc : snap.docs()) out << make(doc.id(), doc.data());
  return out;
}

// The totals of what was received from `raised` paise by `donors` distinct donors and what was spent.
DonationStats statsOf(qint64 raised, int donors, int activeCampaigns,
                      const cloud::QuerySnapshot& utilization) {
  const kit::LocalOffsetBatch offsets;
  // Whole paise keep a long sum free of the rounding that adding doubles would gather. With 250000
  // paise raised and 100050 spent, the balance is 149950 paise, or 1499.5 rupees. It goes below 0
  // when more was spent than raised.
  qint64 utilized = 0;
  for (const cloud::DocumentSnapshot& doc : utilization.docs()) {
    utilized += kit::paiseOf(UtilizationRecord::fromFirestore(doc.data()).amount);
  }
  DonationStats stats;
  stats.raisedTotal = kit::rupeesOf(raised);
  stats.donorTotal = donors;
  stats.activeCampaignTotal = activeCampaigns;
  stats.utilizedTotal = kit::rupeesOf(utilized);
  stats.balance = kit::rupeesOf(raised - utilized);
  return stats;
}

DonationStats donationStatsOf(const cloud::QuerySnapshot& donations, int activeCampaigns,
                              const cloud::QuerySnapshot& utilization) {
  const kit::LocalOffsetBatch offsets;
  qint64 raised = 0;
  QSet<QString> contacts;
  for (const cloud::DocumentSnapshot& doc : donations.docs()) {
    const DonationRecord record = DonationRecord::fromFirestore(doc.id(), doc.data());
    if (record.status != DonationStatus::completed) continue;
    raised += kit::paiseOf(record.amount);
    // A donor is known by the mobile number, or by the email when there is no number. Two
    // donations with the same number count as one donor. One with neither contact adds to the
    // raised sum but not to the donors.
    const QString contact = record.donorMobile.isEmpty() ? record.donorEmail : record.donorMobile;
    if (!contact.isEmpty()) contacts.insert(contact);
  }
  return statsOf(raised, int(contacts.size()), activeCampaigns, utilization);
}

// Works like donationStatsOf, but tells donors apart by donorKey. A record with an empty key still
// adds its amount.
DonationStats publicStatsOf(const cloud::QuerySnapshot& donations, int activeCampaigns,
                            const cloud::QuerySnapshot& utilization) {
  const kit::LocalOffsetBatch offsets;
  qint64 raised = 0;
  QSet<QString> donors;
  for (const cloud::DocumentSnapshot& doc : donations.docs()) {
    const PublicDonation record = PublicDonation::fromFirestore(doc.id(), doc.data());
    if (record.status != DonationStatus::completed) continue;
    raised += kit::paiseOf(record.amount);
    if (!record.donorKey.isEmpty()) donors.insert(record.donorKey);
  }
  return statsOf(raised, int(donors.size()), activeCampaigns, utilization);
}

}  // namespace

// The state of one open statistics watch, shared by the stream's hooks, the database callbacks and
// _drainStats.
struct DonationFirestoreService::StatsWatch {
  std::function<void(const DonationStatsFeed&)> publish;
  cloud::ListenerRegistration registration;
  int waiting = 0;  // changes not computed yet
  // True from the moment a _drainStats run is spawned until it ends, so that further changes raise
  // `waiting` instead of starting a second run beside it.
  bool draining = false;
  // Set when the stream is closed. A run that is still awaiting its queries then drops its result.
  bool stopped = false;
  bool publicView = false;  // the public records and getPublicStats
};

// The id is checked first because it becomes a segment of the path, where a slash would make it
// name another place. "ngo_001" and "donations" give "ngos/ngo_001/donations".
QString DonationFirestoreService::_ngoPath(const QString& ngoId, const QString& collection) const {
  StudentFirestoreService::requireDocumentId(ngoId, "NGO id");
  return QStringLiteral("ngos/") + ngoId + u'/' + collection;
}

kit::BroadcastStream<DonationFeed<DonationRecord>> DonationFirestoreService::watchDonations(
    const QString& ngoId, bool publicOnly) const {
  // Status and visibility are filtered here: a document without them reads as completed and public,
  // which a query on the stored fields would leave out.
  return watchDonationQuery<DonationRecord>(
      [this, ngoId] {
        // Firestore leaves documents that lack the ordering field out of an ordered query, so a
        // donation stored without "donatedAt" does not appear in this list.
        return m_db.collection(_ngoPath(ngoId, QStringLiteral("donations"))).orderBy("donatedAt", true);
      },
      [publicOnly](const cloud::QuerySnapshot& snap) { return completedDonationsOf(snap, publicOnly); });
}

kit::BroadcastStream<DonationFeed<PublicDonation>> DonationFirestoreService::watchPublicDonations(
    bool publicOnly) const {
  return watchDonationQuery<PublicDonation>(
      [this] {
        return m_db.collection(_ngoPath(kNgoId, QStringLiteral("public_donations")))
            .orderBy("donatedAt", true);
      },
      [publicOnly](const cloud::QuerySnapshot& snap) { return completedPublicOf(snap, publicOnly); });
}

// The list is cut after the filter. A limit of 100 in the query would also count donations that
// are not completed, and the wall could then show fewer than 100 although more exist.
kit::BroadcastStream<DonationFeed<PublicDonation>> DonationFirestoreService::watchDonorWall() const {
  return watchDonationQuery<PublicDonation>(
      [this] {
        return m_db.collection(_ngoPath(kNgoId, QStringLiteral("public_donations")))
            .orderBy("donatedAt", true);
      },
      [](const cloud::QuerySnapshot& snap) { return completedPublicOf(snap, false).mid(0, kDonorWallSize); });
}

// Has neither order nor filter, so inactive campaigns are delivered too and sorting is left to the
// receiver.
kit::BroadcastStream<DonationFeed<DonationCampaign>> DonationFirestoreService::watchCampaigns() const {
  return watchDonationQuery<DonationCampaign>(
      [this] { return cloud::Query(m_db.collection(_ngoPath(kNgoId, QStringLiteral("campaigns")))); },
      [](const cloud::QuerySnapshot& snap) {
        return donationRecordsOf(snap, &DonationCampaign::fromFirestore);
      });
}

kit::BroadcastStream<DonationFeed<CsrDonation>> DonationFirestoreService::watchCsr() const {
  return watchDonationQuery<CsrDonation>(
      [this] {
        return m_db.collection(_ngoPath(kNgoId, QStringLiteral("csr_donations"))).orderBy("donatedAt", true);
      },
      [](const cloud::QuerySnapshot& snap) { return donationRecordsOf(snap, &CsrDonation::fromFirestore); });
}

kit::BroadcastStream<DonationFeed<UtilizationRecord>> DonationFirestoreService::watchUtilization() const {
  return watchDonationQuery<UtilizationRecord>(
      [this] {
        return m_db.collection(_ngoPath(kNgoId, QStringLiteral("utilization"))).orderBy("expenseDate", true);
      },
      [](const cloud::QuerySnapshot& snap) {
        // UtilizationRecord is made from the data alone, so this adapter drops the id that
        // donationRecordsOf passes.
        return donationRecordsOf(snap, [](const QString&, const cloud::Map& data) {
          return UtilizationRecord::fromFirestore(data);
        });
      });
}

kit::BroadcastStream<DonationStatsFeed> DonationFirestoreService::watchStatsStream() {
  return _watchStats(false);
}

kit::BroadcastStream<DonationStatsFeed> DonationFirestoreService::watchPublicStatsStream() {
  return _watchStats(true);
}

// The first hook opens a watch on the donations and the second closes it. `current` is a cell
// shared by both, through which the second finds the watch the first has made; opening again makes
// a fresh watch with its own counters.
kit::BroadcastStream<DonationStatsFeed> DonationFirestoreService::_watchStats(bool publicView) {
  kit::BroadcastStream<DonationStatsFeed> stream;
  auto publish = stream.sink();
  auto current = std::make_shared<std::shared_ptr<StatsWatch>>();
  // The first hook and the snapshot callback use `this`, so both test this token before they touch
  // the service.
  const kit::Alive alive = m_tasks.alive();
  stream.setHooks(
      [this, alive, publish, current, publicView] {
        if (!alive) return;
        auto watch = std::make_shared<StatsWatch>();
        watch->publish = publish;
        watch->publicView = publicView;
        *current = watch;
        // The watch holds the registration of its callbacks. If these held the watch strongly in
        // return, the two could keep each other alive, so they take a weak pointer and do nothing
        // once the watch is gone.
        const std::weak_ptr<StatsWatch> weak = watch;
        try {
          // Only donations are listened to. Campaign and utilization figures are fetched again
          // with each run, so they are as recent as the last donation change.
          const cloud::CollectionReference donations = m_db.collection(_ngoPath(
              kNgoId, publicView ? QStringLiteral("public_donations") : QStringLiteral("donations")));
          watch->registration = donations.snapshots(
              [this, alive, weak](const cloud::QuerySnapshot&) {
                const std::shared_ptr<StatsWatch> w = weak.lock();
                if (!w || w->stopped || !alive) return;
                // The change is counted first and a run is started only if none is active. Three
                // changes that arrive during one computation leave `waiting` at 3, and the active
                // run then computes three more times.
                ++w->waiting;
                if (w->draining) return;
                w->draining = true;
                m_tasks.spawn(_drainStats(w), QStringLiteral("DonationFirestoreService.watchStatsStream"));
              },
              [weak](const cloud::CloudException& e) {
                const std::shared_ptr<StatsWatch> w = weak.lock();
                if (w && !w->stopped) w->publish({std::nullopt, e.message()});
              });
        } catch (const std::exception& e) {
          // A failure while the path or listener is set up reaches the listeners as an error feed
          // instead of leaving the hook as an exception.
          publish({std::nullopt, QString::fromUtf8(e.what())});
        }
      },
      [current] {
        // The cell is empty when the first hook returned early or the watch is closed already.
        // Otherwise `stopped` is set before the listener is removed, so a late callback or an
        // unfinished run publishes nothing.
        if (!*current) return;
        (*current)->stopped = true;
        (*current)->registration.remove();
        current->reset();
      });
  return stream;
}

// Computes and publishes once per counted change, one after another, so results go out in order.
// The watch is taken as a shared pointer by value, which keeps it alive across the awaits even
// after the closing hook has emptied the cell.
QCoro::Task<> DonationFirestoreService::_drainStats(std::shared_ptr<StatsWatch> watch) {
  const kit::Alive alive = m_tasks.alive();
  while (watch->waiting > 0 && !watch->stopped) {
    // Taken off before the await, so a change that arrives during the queries is counted on top
    // and gets its own run.
    --watch->waiting;
    DonationStatsFeed feed;
    try {
      if (watch->publicView) {
        feed.stats = co_await getPublicStats();
      } else {
        feed.stats = co_await getStats();
      }
    } catch (const std::exception& e) {
      // A failed computation is published as the error for its change, and the loop goes on with
      // the next one.
      feed.error = QString::fromUtf8(e.what());
    }
    // Tested right after the await because the next round would call getStats or getPublicStats on
    // `this`.
    if (!alive) co_return;
    if (!watch->stopped) watch->publish(feed);
  }
  // No await lies between the last loop test and this line, so on one thread no change can be
  // counted in between and left without a run.
  watch->draining = false;
}

// The queries are built before the first await, so `this` is not needed once the coroutine has
// been suspended. The three fetches follow one another, so the figures need not belong to the same
// instant.
QCoro::Task<DonationStats> DonationFirestoreService::getStats() {
  const cloud::CollectionReference donations = m_db.collection(_ngoPath(kNgoId, QStringLiteral("donations")));
  const cloud::Query activeCampaigns =
      m_db.collection(_ngoPath(kNgoId, QStringLiteral("campaigns"))).whereEqualTo("isActive", true);
  const cloud::CollectionReference utilization =
      m_db.collection(_ngoPath(kNgoId, QStringLiteral("utilization")));
  const cloud::QuerySnapshot given = co_await donations.get();
  const cloud::QuerySnapshot active = co_await activeCampaigns.get();
  const cloud::QuerySnapshot spent = co_await utilization.get();
  co_return donationStatsOf(given, active.size(), spent);
}

// Takes its amounts and donors from the public records and does not read the full donations with
// their contact data.
QCoro::Task<DonationStats> DonationFirestoreService::getPublicStats() {
  const cloud::CollectionReference donations =
      m_db.collection(_ngoPath(kNgoId, QStringLiteral("public_donations")));
  const cloud::CollectionReference utilization =
      m_db.collection(_ngoPath(kNgoId, QStringLiteral("utilization")));
  const cloud::Query activeCampaigns =
      m_db.collection(_ngoPath(kNgoId, QStringLiteral("campaigns"))).whereEqualTo("isActive", true);
  const cloud::QuerySnapshot given = co_await donations.get();
  const cloud::QuerySnapshot active = co_await activeCampaigns.get();
  const cloud::QuerySnapshot spent = co_await utilization.get();
  co_return publicStatsOf(given, active.size(), spent);
}

QCoro::Task<std::optional<DonationRecord>> DonationFirestoreService::getByReceiptNumber(
    QString receiptNumber) {
  // Donations the server wrote before their receipt was made carry an empty number: an empty lookup
  // must not hand out one of them.
  if (receiptNumber.isEmpty()) co_return std::nullopt;
  // A collection group covers the "donations" collections of every NGO, so no NGO id is needed. It
  // matches the exact collection name, which keeps "public_donations" out. The status is not
  // checked; callers find it in the record.
  const cloud::Query query =
      m_db.collectionGroup(QStringLiteral("donations")).whereEqualTo("receiptNumber", receiptNumber).limit(1);
  const cloud::QuerySnapshot found = co_await query.get();
  if (found.empty()) co_return std::nullopt;
  const cloud::DocumentSnapshot& doc = found.docs().front();
  co_return DonationRecord::fromFirestore(doc.id(), doc.data());
}

QCoro::Task<QList<DonationRecord>> DonationFirestoreService::getByContact(std::optional<QString> email,
                                                                          std::optional<QString> mobile) {
  QString field;
  QString value;
  // The mobile number wins and the email is then ignored, even if the number finds nothing. Empty
  // texts count as not given, and with neither contact the result is an empty list without a
  // query.
  if (mobile && !mobile->isEmpty()) {
    field = QStringLiteral("donorMobile");
    value = *mobile;
  } else if (email && !email->isEmpty()) {
    field = QStringLiteral("donorEmail");
    value = *email;
  } else {
    co_return {};
  }
  // Equality on one field with ordering on another needs a composite index in Firestore, one for
  // each of the two contact fields. Unlike the receipt lookup, this searches a single NGO and
  // returns donations of any status.
  const cloud::Query query = m_db.collection(_ngoPath(kNgoId, QStringLiteral("donations")))
                                 .whereEqualTo(field, value)
                                 .orderBy("donatedAt", true);
  const cloud::QuerySnapshot found = co_await query.get();
  co_return donationRecordsOf(found, &DonationRecord::fromFirestore);
}

// Tries consecutive numbers, since the draw is passed on as an offset in milliseconds, and returns
// the first that no donation of any NGO holds.
QCoro::Task<QString> DonationFirestoreService::_freeReceiptNumber() {
  cloud::Firestore& db = m_db;
  for (int draw = 0; draw < kReceiptDraws; ++draw) {
    const QString candidate = generateReceiptNumber(draw);
    const cloud::Query holders =
        db.collectionGroup(QStringLiteral("donations")).whereEqualTo("receiptNumber", candidate).limit(1);
    const cloud::QuerySnapshot taken = co_await holders.get();
    if (taken.empty()) co_return candidate;
  }
  // saveDonation calls this before it commits its batch, so the exception leaves the database
  // unchanged.
  throw std::runtime_error("Every receipt number drawn for the donation is taken already; nothing was saved");
}

// Checks the ids first, then settles the receipt number, then writes in a single commit. The
// record is taken by value, so it survives the awaits in the coroutine's own frame.
QCoro::Task<QString> DonationFirestoreService::saveDonation(DonationRecord record) {
  cloud::Firestore& db = m_db;
  // doc() without an argument picks a new id and writes nothing. The id is thus known before the
  // commit and can serve the public record as well.
  const cloud::DocumentReference ref =
      db.collection(_ngoPath(record.ngoId, QStringLiteral("donations"))).doc();
  std::optional<cloud::DocumentReference> campaign;
  if (record.campaignId) {
    StudentFirestoreService::requireDocumentId(*record.campaignId, "campaign id");
    campaign = db.collection(_ngoPath(record.ngoId, QStringLiteral("campaigns"))).doc(*record.campaignId);
  }
  // A record that brings its own number keeps it, and no lookup is made for it.
  if (record.receiptNumber.isEmpty()) record.receiptNumber = co_await _freeReceiptNumber();
  cloud::Map data = record.toFirestore();
  data.insert(QStringLiteral("receiptNumber"), record.receiptNumber);
  // The code contains the receipt number, so it can be made only after that number is settled.
  data.insert(QStringLiteral("qrVerificationCode"), generateQrCode(record.receiptNumber, record.ngoId));
  const cloud::DocumentReference publicRef =
      db.collection(_ngoPath(record.ngoId, QStringLiteral("public_donations"))).doc(ref.id());
  // Derived from the record after the receipt number was filled in, so both documents start from
  // the same state.
  const cloud::Map publicData = PublicDonation::of(record).toFirestore();
  // One batch: a missing campaign fails the update and with it the donation, so a retry cannot store
  // the donation twice; the public record never exists without the donation, nor the donation without it.
  cloud::WriteBatch batch = db.batch();
  batch.set(ref, data);
  batch.set(publicRef, publicData);
  if (campaign) {
    // The server adds the increment to the stored value, so donations saved at the same moment do
    // not overwrite each other's sum. The way through paise brings the amount to whole paise, the
    // unit in which progress() and the totals count.
    const cloud::Map raised{
        {"raisedAmount", cloud::FieldValue::increment(kit::rupeesOf(kit::paiseOf(record.amount)))}};
    batch.update(*campaign, raised);
  }
  co_await batch.commit();
  co_return ref.id();
}

// An empty id creates a campaign; any other id writes to that document. The id is returned in both
// cases, so the caller learns a new one.
QCoro::Task<QString> DonationFirestoreService::saveCampaign(DonationCampaign campaign) {
  const cloud::CollectionReference campaigns =
      m_db.collection(_ngoPath(campaign.ngoId, QStringLiteral("campaigns")));
  cloud::DocumentReference ref;
  cloud::Map data = campaign.toFirestore();
  if (campaign.id.isEmpty()) {
    ref = campaigns.doc();
    // Replaces the payload from toFirestore, which was built before this id existed. For a new
    // campaign this also overrides a payload set by the caller.
    data.insert(QStringLiteral("qrPayload"), DonationCampaign::buildQrPayload(campaign.ngoId, ref.id()));
  } else {
    StudentFirestoreService::requireDocumentId(campaign.id, "campaign id");
    ref = campaigns.doc(campaign.id);
  }
  // Merging leaves stored fields that the map does not name untouched, and creates the document if
  // there is none.
  co_await ref.set(data, cloud::SetOptions::merged());
  co_return ref.id();
}

// The id in the record is not used: each call adds a new document, so saving twice stores two
// donations. These amounts do not enter the statistics, which read other collections.
QCoro::Task<> DonationFirestoreService::saveCsr(CsrDonation csr) {
  const cloud::CollectionReference donations =
      m_db.collection(_ngoPath(csr.ngoId, QStringLiteral("csr_donations")));
  const cloud::Map data = csr.toFirestore();
  co_await donations.add(data);
}

// The last six digits of the time in milliseconds, padded with zeros: a time ending in 000042
// gives "000042", and an offset of 1 gives "000043". The digits repeat every 1,000,000 ms, or
// about 17 minutes, which is why _freeReceiptNumber looks each number up.
QString DonationFirestoreService::generateReceiptNumber(int offset) {
  const qint64 millis = kit::Clock::instance().nowMicros() / 1000 + offset;
  const int year = kit::LocalDateTime::now().year();
  return QStringLiteral("DON-%1-%2").arg(year).arg(millis % 1'000'000, 6, 10, QLatin1Char('0'));
}

QString DonationFirestoreService::generateQrCode(const QString& receiptNumber, const QString& ngoId) {
  return QStringLiteral("TESSARO|cert|") + ngoId + u'|' + receiptNumber;
}

// The tiers are compared in paise and the higher one must be tested first, as it also meets the
// lower limit. The category matters in the highest tier alone.
QString DonationFirestoreService::buildImpactMessage(DonationCategory category, double amount) {
  const qint64 paise = kit::paiseOf(amount);
  // From 5000 rupees on, each full 500 rupees counts as one student: 5000 gives 10, and 12750
  // gives 25 because the division drops the rest.
  if (paise >= 500'000) {
    return QStringLiteral("Your donation helped support ") + QString::number(paise / 50'000) +
           QStringLiteral(" students with ") + DonationCategoryX::labelHi(category) + u'.';
  }
  // From 1000 rupees on, each full 200 rupees counts as one book: 1000 gives 5 and 4999 gives 24.
  if (paise >= 100'000) {
    return QStringLiteral("Your donation helped purchase ") + QString::number(paise / 20'000) +
           QStringLiteral(" books for the library.");
  }
  return QStringLiteral("Thank you! Your contribution supports rural education.");
}

/*
 * Reads and writes the NGO's public records in Firestore and sums them up into yearly figures. The
 * watch methods share one path: a query and a decoder go to ngoWatch, which turns each snapshot
 * into a typed feed. The writing methods check ids, and some of them the caller's role, before
 * they touch the database; where two writes or a read and a write belong together, they use a
 * batch or a transaction. For the yearly data, buildAnnualData fetches whole collections and
 * annualDataOf filters and adds them in memory, in whole paise.
 */
#include "features/ngo_ecosystem/data/services/ngo_ecosystem_service.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/cloud/live_list.h"
#include "core/config/deployment_settings.h"
#include "core/donations/donation_record.h"
#include "core/people/student_firestore_service.h"
#include "kit/money.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QHash>
#include <QSet>

#include <stdexcept>
#include <string>

// The user is passed as a function, not as a value, so each role check sees whoever is signed in
// at that moment. The function holds the container by reference, which must therefore outlive the
// service.
const kit::Provider<NgoEcosystemService> ngoEcosystemServiceProvider{
    "ngoEcosystemServiceProvider", [](kit::Ref& ref) {
      kit::ProviderContainer& container = ref.container();
      return std::make_shared<NgoEcosystemService>(
          ref.read(cloudAppProvider).firestore(),
          [&container] { return container.read(currentUserProvider); },
          ref.read(deploymentSettingsProvider).ngoDefaultPlaces);
    }};

namespace {

// Collections below "ngos/<ngoId>", except two: the registrations lie below a single event, and
// the backup logs at the root of the database.
const QString kSocialPostsCollection = QStringLiteral("social_posts");
const QString kStoriesCollection = QStringLiteral("impact_stories");
const QString kGalleryCollection = QStringLiteral("gallery");
const QString kDocumentsCollection = QStringLiteral("public_documents");
const QString kEventsCollection = QStringLiteral("events");
const QString kRegistrationsCollection = QStringLiteral("registrations");
const QString kMapCollection = QStringLiteral("map_locations");
const QString kAdoptionsCollection = QStringLiteral("adoption_projects");
const QString kFeedbackCollection = QStringLiteral("feedback");
const QString kScholarshipsCollection = QStringLiteral("scholarships");
const QString kVolunteersCollection = QStringLiteral("volunteers");
const QString kDonationsCollection = QStringLiteral("donations");
const QString kUtilizationCollection = QStringLiteral("utilization");
const QString kCsrCollection = QStringLiteral("csr_donations");
const QString kBackupLogsCollection = QStringLiteral("backup_logs");

// "ngos/<ngoId>/<collection>"; an NGO id that is not one path segment fails before any access.
QString ngoCollectionPath(const QString& ngoId, const QString& collection) {
  // An id such as "a/b" would make "ngos/a/b/gallery", whose four segments name a document in
  // Firestore and not a collection.
  StudentFirestoreService::requireDocumentId(ngoId, "NGO id");
  return QStringLiteral("ngos/") + ngoId + u'/' + collection;
}

// Neither function is called here: the query, and with it the path check, is made when
// watchLiveList asks for it. A document for which `read` gives none is left out of the feed, and
// the others keep the order of the query. The query functions below capture the service, so it
// must be alive whenever they are called.
template <class T>
kit::BroadcastStream<NgoFeed<T>> ngoWatch(
    std::function<cloud::Query()> makeQuery,
    std::function<std::optional<T>(const cloud::DocumentSnapshot&)> read) {
  return watchLiveList<NgoFeed<T>>(
      std::move(makeQuery), [read = std::move(read)](const cloud::QuerySnapshot& snap, NgoFeed<T>& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs()) {
          if (std::optional<T> item = read(doc)) feed.items.append(std::move(*item));
        }
      });
}

// For types that keep their document's id, which later calls such as updateSocialStatus or
// registerForEvent need to find the document again.
template <class T>
std::optional<T> ngoWithId(const cloud::DocumentSnapshot& doc) {
  return T::fromFirestore(doc.id(), doc.data());
}

template <class T>
std::optional<T> ngoWithoutId(const cloud::DocumentSnapshot& doc) {
  return T::fromFirestore(doc.data());
}

// Adds `paise` under `key`, keeping the order in which the keys were first met.
void ngoAddUnder(QList<std::pair<QString, qint64>>& sums, QHash<QString, qsizetype>& index,
                 const QString& key, qint64 paise) {
  // `index` maps a key to its position in `sums`, which spares a search through the list. Adding A
  // 100, B 50 and A 25 gives sums A 125, B 50 with positions 0 and 1.
  const auto found = index.constFind(key);
  if (found != index.constEnd()) {
    sums[*found].second += paise;
    return;
  }
  // The position is taken before the append, when the size of the list is still the place that the
  // new entry will get.
  index.insert(key, sums.size());
  sums.append({key, paise});
}

// Turns to rupees after the adding is done, so no rounding errors of doubles pile up in the sums.
NgoAmounts ngoRupeesOfSums(const QList<std::pair<QString, qint64>>& sums) {
  NgoAmounts out;
  out.reserve(sums.size());
  for (const auto& [key, paise] : sums) out.append({key, kit::rupeesOf(paise)});
  return out;
}

// The year is that of the local clock, not of UTC: an expense stamped 31 December 2024, 20:00 UTC
// falls on 1 January 2025 in India and counts for 2025 there. Without a timestamp there is no
// year.
std::optional<int> ngoLocalYearOf(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> at = read.timestamp(key);
  if (!at) return std::nullopt;
  return kit::LocalDateTime::fromMicrosSinceEpoch(at->micros).year();
}

}  // namespace

bool NgoEcosystemService::callerIsAdministrator() const {
  // Asked anew on each call, so a sign-in, a sign-out or a changed role takes effect without a new
  // service.
  const AppUser user = m_currentUser();
  return user.role == UserRole::superAdmin || user.role == UserRole::ngoAdmin;
}

// `what` completes the sentence begun here, so it must start with a verb. In a method that returns
// a task, the exception is kept in the task and surfaces when that is awaited; a plain method
// throws it straight at the caller.
void NgoEcosystemService::_requireAdministrator(const char* what) const {
  if (!callerIsAdministrator()) throw std::runtime_error(std::string("Only NGO administrators ") + what);
}

// Answers from memory: registerVolunteer enters an id here once its profile is stored, so no query
// is made and the administrators' list is not needed.
bool NgoEcosystemService::registeredHere(const QString& volunteerId) const {
  return m_ownVolunteers.contains(volunteerId);
}

kit::BroadcastStream<NgoFeed<SocialPostDraft>> NgoEcosystemService::watchSocialPosts() const {
  return ngoWatch<SocialPostDraft>(
      [this] {
        // Firestore leaves documents without the ordering field out of an ordered query, so a post
        // stored without "createdAt" would not be listed. The same holds for the other ordered
        // lists and their fields.
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kSocialPostsCollection))
            .orderBy("createdAt", true);
      },
      &ngoWithId<SocialPostDraft>);
}

kit::BroadcastStream<NgoFeed<ImpactStory>> NgoEcosystemService::watchStories() const {
  return ngoWatch<ImpactStory>(
      [this] {
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kStoriesCollection))
            .orderBy("publishedAt", true);
      },
      &ngoWithId<ImpactStory>);
}

kit::BroadcastStream<NgoFeed<GalleryItem>> NgoEcosystemService::watchGallery() const {
  return ngoWatch<GalleryItem>(
      [this] {
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kGalleryCollection))
            .orderBy("publishedAt", true);
      },
      &ngoWithId<GalleryItem>);
}

kit::BroadcastStream<NgoFeed<PublicDocument>> NgoEcosystemService::watchDocuments() const {
  return ngoWatch<PublicDocument>(
      [this] {
        // Asks for no order, so no document is left out for want of a field; the map's places are
        // read the same way.
        return cloud::Query(m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kDocumentsCollection)));
      },
      &ngoWithoutId<PublicDocument>);
}

kit::BroadcastStream<NgoFeed<NgoEvent>> NgoEcosystemService::watchEvents() const {
  return ngoWatch<NgoEvent>(
      [this] {
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kEventsCollection))
            .orderBy("eventDate", false);
      },
      &ngoWithId<NgoEvent>);
}

kit::BroadcastStream<NgoFeed<MapLocation>> NgoEcosystemService::watchMapLocations() const {
  return ngoWatch<MapLocation>(
      [this] { return cloud::Query(m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kMapCollection))); },
      &ngoWithoutId<MapLocation>);
}

kit::BroadcastStream<NgoFeed<AdoptionProject>> NgoEcosystemService::watchAdoptions() const {
  // Filtered here: a project without "isPublic" is public, which a query on the field would leave out.
  return ngoWatch<AdoptionProject>(
      [this] {
        return cloud::Query(m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kAdoptionsCollection)));
      },
      [](const cloud::DocumentSnapshot& doc) -> std::optional<AdoptionProject> {
        AdoptionProject project = AdoptionProject::fromFirestore(doc.id(), doc.data());
        // Returning none is what makes ngoWatch skip the document.
        if (!project.isPublic) return std::nullopt;
        return project;
      });
}

kit::BroadcastStream<NgoFeed<PublicFeedback>> NgoEcosystemService::watchFeedback() const {
  return ngoWatch<PublicFeedback>(
      [this] {
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kFeedbackCollection))
            .orderBy("submittedAt", true);
      },
      &ngoWithoutId<PublicFeedback>);
}

kit::BroadcastStream<NgoFeed<ScholarshipSponsorship>> NgoEcosystemService::watchScholarships() const {
  return ngoWatch<ScholarshipSponsorship>(
      [this] {
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kScholarshipsCollection))
            .orderBy("sponsoredAt", true);
      },
      &ngoWithoutId<ScholarshipSponsorship>);
}

// The role is checked before the stream is made. As this is no coroutine, a caller without the
// role gets the exception from the call itself and no stream.
kit::BroadcastStream<NgoFeed<VolunteerProfile>> NgoEcosystemService::watchVolunteers() const {
  // The list holds everyone's mobile number.
  _requireAdministrator("see the registered volunteers");
  return ngoWatch<VolunteerProfile>(
      [this] {
        return m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kVolunteersCollection))
            .orderBy("registeredAt", true);
      },
      &ngoWithId<VolunteerProfile>);
}

// The draft is filed under its own ngoId, as in the other methods that take a whole record, while
// the watch methods read under kNgoEcosystemNgoId. A new record appears in those lists when the
// two ids are the same.
QCoro::Task<> NgoEcosystemService::addSocialDraft(SocialPostDraft draft) {
  _requireAdministrator("submit and decide social posts");
  const cloud::CollectionReference posts =
      m_db.collection(ngoCollectionPath(draft.ngoId, kSocialPostsCollection));
  co_await posts.add(draft.toFirestore());
}

// Moves a post out of the pending state, once: a post with any other status is refused, so a
// decision cannot be changed through this method.
QCoro::Task<> NgoEcosystemService::updateSocialStatus(QString postId, SocialPostStatus status) {
  _requireAdministrator("submit and decide social posts");
  StudentFirestoreService::requireDocumentId(postId, "post id");
  const cloud::DocumentReference post =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kSocialPostsCollection)).doc(postId);
  // Read and decided in one transaction: two administrators deciding at once cannot both win.
  std::function<QCoro::Task<>(cloud::Transaction&)> decideIt =
      [post, status](cloud::Transaction& tx) -> QCoro::Task<> {
    const cloud::DocumentSnapshot stored = co_await tx.get(post);
    if (!stored.exists()) throw std::runtime_error("No such social post");
    const SocialPostDraft current = SocialPostDraft::fromFirestore(stored.id(), stored.data());
    // Throwing gives up the transaction, so the stored post stays as it was.
    if (current.status != SocialPostStatus::pending) throw std::runtime_error("The post is already decided");
    // Writes the status alone; the other fields of the post are left untouched.
    tx.update(post, cloud::Map{{"status", nameOf(status)}});
  };
  co_await m_db.runTransaction(std::move(decideIt));
}

QCoro::Task<> NgoEcosystemService::addStory(ImpactStory story) {
  const cloud::CollectionReference stories =
      m_db.collection(ngoCollectionPath(story.ngoId, kStoriesCollection));
  // A story without an id gets a generated one. With an id, the write below replaces the whole
  // stored document, so fields missing from the new map are gone afterwards.
  const cloud::DocumentReference at = story.id.isEmpty() ? stories.doc() : stories.doc(story.id);
  co_await at.set(story.toFirestore());
}

QCoro::Task<> NgoEcosystemService::addGalleryItem(GalleryItem item) {
  _requireAdministrator("publish gallery updates");
  const cloud::CollectionReference gallery =
      m_db.collection(ngoCollectionPath(item.ngoId, kGalleryCollection));
  // Same rule as for stories: an empty id makes a new item, a given id overwrites the stored one.
  const cloud::DocumentReference at = item.id.isEmpty() ? gallery.doc() : gallery.doc(item.id);
  co_await at.set(item.toFirestore());
}

QCoro::Task<> NgoEcosystemService::addEvent(NgoEvent event) {
  const cloud::CollectionReference events =
      m_db.collection(ngoCollectionPath(event.ngoId, kEventsCollection));
  // The document gets a generated id whatever the event carries, so adding the same event twice
  // stores two.
  co_await events.add(event.toFirestore());
}

QCoro::Task<> NgoEcosystemService::registerForEvent(QString eventId, EventRegistration registration) {
  // Checked because the id becomes part of a path: an empty one or one with a slash would not name
  // an event below this collection.
  StudentFirestoreService::requireDocumentId(eventId, "event id");
  const cloud::DocumentReference event =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kEventsCollection)).doc(eventId);
  // One batch: a registration never stays without its count, nor below an event that is not stored
  // (the update of a missing event fails the whole batch).
  const cloud::Map raised{{"registeredCount", cloud::FieldValue::increment(1)}};
  cloud::WriteBatch batch = m_db.batch();
  // Each registration gets a generated id, so registering the same person twice stores two entries
  // and counts both.
  batch.set(event.collection(kRegistrationsCollection).doc(), registration.toFirestore());
  // The increment is applied to the stored value by the server, not to a number read earlier: two
  // people registering at once take a count of 5 to 7, and neither overwrites the other.
  batch.update(event, raised);
  co_await batch.commit();
}

QCoro::Task<> NgoEcosystemService::saveAdoption(AdoptionProject project) {
  const cloud::CollectionReference projects =
      m_db.collection(ngoCollectionPath(project.ngoId, kAdoptionsCollection));
  const cloud::DocumentReference at = project.id.isEmpty() ? projects.doc() : projects.doc(project.id);
  // Merged, unlike a story: stored fields that the new map does not name are kept when an existing
  // project is saved again.
  co_await at.set(project.toFirestore(), cloud::SetOptions::merged());
}

// Changes the donor's name and nothing else. The project must already be stored: an update of a
// missing document fails in Firestore, where a set would have created a project holding just this
// name.
QCoro::Task<> NgoEcosystemService::adoptProject(QString projectId, QString donorName) {
  StudentFirestoreService::requireDocumentId(projectId, "project id");
  const cloud::DocumentReference project =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kAdoptionsCollection)).doc(projectId);
  const cloud::Map adopter{{"adoptedByDonor", donorName}};
  co_await project.update(adopter);
}

QCoro::Task<> NgoEcosystemService::submitFeedback(PublicFeedback feedback) {
  const cloud::CollectionReference all =
      m_db.collection(ngoCollectionPath(feedback.ngoId, kFeedbackCollection));
  // Each submission becomes a document of its own, so later feedback does not replace earlier
  // feedback.
  co_await all.add(feedback.toFirestore());
}

// Each stored sponsorship raises the beneficiaries of the yearly data by one, since
// buildAnnualData passes on the size of this collection.
QCoro::Task<> NgoEcosystemService::addScholarship(ScholarshipSponsorship scholarship) {
  const cloud::CollectionReference all =
      m_db.collection(ngoCollectionPath(scholarship.ngoId, kScholarshipsCollection));
  co_await all.add(scholarship.toFirestore());
}

QCoro::Task<QString> NgoEcosystemService::registerVolunteer(VolunteerProfile volunteer) {
  const cloud::CollectionReference all =
      m_db.collection(ngoCollectionPath(volunteer.ngoId, kVolunteersCollection));
  const cloud::DocumentReference added = co_await all.add(volunteer.toFirestore());
  // Reached after the store has accepted the profile: a failed add throws above, so registeredHere
  // does not report it. The service must still be alive at this point.
  m_ownVolunteers.insert(added.id());
  co_return added.id();
}

// Fills an empty map with three starting places. The role check comes first, so other callers
// cause no read; then a single place found, whether a default one or not, ends the method without
// writing.
QCoro::Task<> NgoEcosystemService::seedDefaultLocations() {
  struct Place {
    const char* name;
    MapLocationType type;
  };
  static constexpr Place kPlaces[] = {
      {"Govt. Sr. Sec. School Morvashi", MapLocationType::school},
      {"Tree Plantation Site Sindola", MapLocationType::plantation},
      {"Smart Classroom Project Kavrali", MapLocationType::project},
  };
  _requireAdministrator("place the map's default locations");
  // Nothing of the service is touched once the first read is awaited: a seeding started and left to
  // run may outlive it.
  const Coordinates places = m_seedPlaces;
  const cloud::CollectionReference map =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kMapCollection));
  // One document is enough to tell whether the map has places, so the rest is not fetched.
  const cloud::Query anyPlace = map.limit(1);
  const cloud::QuerySnapshot existing = co_await anyPlace.get();
  if (!existing.empty()) co_return;
  for (qsizetype i = 0; i < qsizetype(std::size(kPlaces)); ++i) {
    const QString name = QString::fromUtf8(kPlaces[i].name);
    // Coordinates belong to the places by position, so their configured order must follow kPlaces.
    // Reading past the end of the list gives the default pair: with two coordinates the third
    // place gets 0, 0.
    const std::pair<double, double> at = places.value(i);
    const cloud::Map place{
        {"ngoId", kNgoEcosystemNgoId},
        {"name", name},
        {"type", nameOf(kPlaces[i].type)},
        {"latitude", cloud::Value(at.first)},
        {"longitude", cloud::Value(at.second)},
        {"description", name},
        {"createdAt", cloud::FieldValue::serverTimestamp()},
    };
    co_await map.add(place);
  }
}

// Hands the task to the scope and returns without waiting for it. A failure, including a refused
// role, ends up in the task and is not thrown at the caller of this method.
void NgoEcosystemService::startSeedingDefaultLocations() {
  m_scope.spawn(seedDefaultLocations(), QStringLiteral("NgoEcosystemService"));
}

// Looks the NGO up by field, as the logs of all NGOs share one root collection. No log at all is a
// normal result with its own text and a count of 0, not an error.
QCoro::Task<BackupStatus> NgoEcosystemService::getBackupStatus() {
  const cloud::Query logs =
      m_db.collection(kBackupLogsCollection).whereEqualTo("ngoId", kNgoEcosystemNgoId).limit(1);
  const cloud::QuerySnapshot found = co_await logs.get();
  if (found.empty()) co_return BackupStatus{std::nullopt, QStringLiteral("No backup yet"), 0};
  const cloud::DocumentSnapshot& log = found.docs().front();
  const DocumentReader read(log.data());
  BackupStatus status;
  // Without a completion time the field stays empty, while the rest of the log is still reported.
  if (const std::optional<cloud::Timestamp> at = read.timestamp(QStringLiteral("completedAt")))
    status.completedAt = kit::LocalDateTime::fromMicrosSinceEpoch(at->micros);
  status.status = read.text(QStringLiteral("status"), QStringLiteral("completed"));
  status.recordCount = int(read.integer(QStringLiteral("recordCount")).value_or(0));
  co_return status;
}

// Works on documents already read and makes no access itself, so the rules for the yearly figures
// can be run on given maps. Sums are kept in whole paise and become rupees when the result is
// filled in.
AnnualTransparencyData NgoEcosystemService::annualDataOf(
    int year, const QList<std::pair<QString, cloud::Map>>& donations, const QList<cloud::Map>& utilization,
    const QList<cloud::Map>& csr, qsizetype scholarships) {
  qint64 donated = 0;
  QSet<QString> schools;
  for (const auto& [id, data] : donations) {
    const DonationRecord d = DonationRecord::fromFirestore(id, data);
    // Counts completed donations of the asked year. The test stands before both the sum and the
    // set of schools, so a pending donation adds neither money nor a school.
    if (d.donatedAt.year() != year || d.status != DonationStatus::completed) continue;
    donated += kit::paiseOf(d.amount);
    // A set, so three donations to one school count as one school. A donation that names no school
    // still counts in the sum.
    if (d.schoolId) schools.insert(*d.schoolId);
  }
  qint64 spent = 0;
  QList<std::pair<QString, qint64>> byProject;
  QList<std::pair<QString, qint64>> bySchool;
  QHash<QString, qsizetype> projectIndex;
  QHash<QString, qsizetype> schoolIndex;
  for (const cloud::Map& data : utilization) {
    const DocumentReader read(data);
    // An entry without a date has no year, and an empty optional is unequal to any number, so it
    // is skipped before it reaches a sum.
    if (ngoLocalYearOf(read, QStringLiteral("expenseDate")) != year) continue;
    const qint64 paise = kit::paiseOf(read.number(QStringLiteral("amount")).value_or(0));
    // Each expense goes once into each breakdown, so both add up to the total spent. With ₹100 for
    // project A at school S and ₹50 naming neither, the projects are A 100 and Other 50, the
    // schools S 100 and All Schools 50, and the total is 150.
    ngoAddUnder(byProject, projectIndex, read.text(QStringLiteral("projectName"), QStringLiteral("Other")),
                paise);
    ngoAddUnder(bySchool, schoolIndex, read.text(QStringLiteral("schoolId"), QStringLiteral("All Schools")),
                paise);
    spent += paise;
  }
  // Kept as a sum of its own, which is not added to the donations above.
  qint64 fromCsr = 0;
  for (const cloud::Map& data : csr) {
    const DocumentReader read(data);
    if (ngoLocalYearOf(read, QStringLiteral("donatedAt")) != year) continue;
    fromCsr += kit::paiseOf(read.number(QStringLiteral("amount")).value_or(0));
  }
  AnnualTransparencyData out;
  out.year = year;
  out.totalDonations = kit::rupeesOf(donated);
  out.totalExpenses = kit::rupeesOf(spent);
  // The count covers the sponsorships passed in, with no test of their year, on top of a fixed
  // base: 12 of them give kBeneficiaryBase + 12.
  out.beneficiaries = int(scholarships) + kBeneficiaryBase;
  // When no counted donation names a school, a fixed number stands in for the zero.
  out.schools = schools.isEmpty() ? kSchoolsWithoutDonations : int(schools.size());
  out.csrTotal = kit::rupeesOf(fromCsr);
  out.projectExpenses = ngoRupeesOfSums(byProject);
  out.schoolImpact = ngoRupeesOfSums(bySchool);
  return out;
}

QCoro::Task<AnnualTransparencyData> NgoEcosystemService::buildAnnualData(int year) {
  const cloud::CollectionReference donationsRef =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kDonationsCollection));
  const cloud::CollectionReference utilizationRef =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kUtilizationCollection));
  const cloud::CollectionReference csrRef =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kCsrCollection));
  const cloud::CollectionReference scholarshipsRef =
      m_db.collection(ngoCollectionPath(kNgoEcosystemNgoId, kScholarshipsCollection));
  // The four collections are read one after the other and in full; the year is picked out later,
  // in memory. The first read that fails ends the method with its exception, so no figures are
  // made from a part of the data.
  const cloud::QuerySnapshot donated = co_await donationsRef.get();
  const cloud::QuerySnapshot spent = co_await utilizationRef.get();
  const cloud::QuerySnapshot fromCsr = co_await csrRef.get();
  const cloud::QuerySnapshot sponsored = co_await scholarshipsRef.get();
  QList<std::pair<QString, cloud::Map>> donations;
  donations.reserve(donated.size());
  // Donations keep their document id next to the fields, because DonationRecord::fromFirestore
  // takes both. The expenses and CSR entries below are read by field name alone.
  for (const cloud::DocumentSnapshot& doc : donated.docs()) donations.append({doc.id(), doc.data()});
  const auto mapsOf = [](const cloud::QuerySnapshot& snap) {
    QList<cloud::Map> maps;
    maps.reserve(snap.size());
    for (const cloud::DocumentSnapshot& doc : snap.docs()) maps.append(doc.data());
    return maps;
  };
  // Of the sponsorships just the number is passed on; their contents are not looked at.
  co_return annualDataOf(year, donations, mapsOf(spent), mapsOf(fromCsr), sponsored.size());
}

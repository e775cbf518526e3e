#pragma once

#include "core/auth/domain/app_user.h"
#include "features/ngo_ecosystem/domain/models/ngo_ecosystem_models.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace cloud {
class Firestore;
}

// One delivery of a live programme list: the whole list, or why it could not be read (a failed query,
// or a document whose value has the wrong type).
template <class T>
struct NgoFeed {
  QList<T> items;
  std::optional<QString> error;
};

// The NGO's last backup as the server's backup job logged it.
struct BackupStatus {
  std::optional<kit::LocalDateTime> completedAt;
  QString status;
  int recordCount = 0;
  bool operator==(const BackupStatus&) const = default;
};

// Rupees per name, in the order the names were first met.
using NgoAmounts = QList<std::pair<QString, double>>;

// One calendar year of the NGO: what it received, spent and reached. Sums are made in whole paise.
struct AnnualTransparencyData {
  int year = 0;
  double totalDonations = 0;  // completed donations of the year, rupees
  double totalExpenses = 0;   // utilization of the year, rupees
  int beneficiaries = 0;
  int schools = 0;
  double csrTotal = 0;
  NgoAmounts projectExpenses;  // by project name
  NgoAmounts schoolImpact;     // by school id
  bool operator==(const AnnualTransparencyData&) const = default;
};

// The one reader and writer of the NGO's programme records below "ngos/{ngoId}". Lists and updates by
// id work on "ngo_001"; adds write below the record's own NGO. Nothing is caught: failed reads and
// writes, and stored values of the wrong type, fail the task or reach the feed.
class NgoEcosystemService {
 public:
  static constexpr int kBeneficiaryBase = 50;
  static constexpr int kSchoolsWithoutDonations = 3;

  using Coordinates = QList<std::pair<double, double>>;  // latitude, longitude

  // `currentUser` gives the signed-in user at the time of a call (the social drafts are theirs to
  // decide); `seedPlaces` are where the three default map places lie, in their order.
  NgoEcosystemService(cloud::Firestore& db, std::function<AppUser()> currentUser, Coordinates seedPlaces)
      : m_db(db), m_currentUser(std::move(currentUser)), m_seedPlaces(std::move(seedPlaces)) {}

  kit::BroadcastStream<NgoFeed<SocialPostDraft>> watchSocialPosts() const;  // newest first
  kit::BroadcastStream<NgoFeed<ImpactStory>> watchStories() const;          // newest first
  kit::BroadcastStream<NgoFeed<GalleryItem>> watchGallery() const;          // newest first
  kit::BroadcastStream<NgoFeed<PublicDocument>> watchDocuments() const;     // by document id
  kit::BroadcastStream<NgoFeed<NgoEvent>> watchEvents() const;              // soonest first
  kit::BroadcastStream<NgoFeed<MapLocation>> watchMapLocations() const;
  // Public projects only; a project without "isPublic" is public.
  kit::BroadcastStream<NgoFeed<AdoptionProject>> watchAdoptions() const;
  kit::BroadcastStream<NgoFeed<PublicFeedback>> watchFeedback() const;              // newest first
  kit::BroadcastStream<NgoFeed<ScholarshipSponsorship>> watchScholarships() const;  // newest first
  // Newest first. Holds the volunteers' mobiles: only super and NGO administrators get it; anyone else
  // fails with std::runtime_error.
  kit::BroadcastStream<NgoFeed<VolunteerProfile>> watchVolunteers() const;

  // Only super and NGO administrators submit and decide drafts; anyone else fails with
  // std::runtime_error before anything is written.
  QCoro::Task<> addSocialDraft(SocialPostDraft draft);
  // Decides a pending post of "ngo_001"; a post already decided (or missing) fails and stays as it is.
  QCoro::Task<> updateSocialStatus(QString postId, SocialPostStatus status);
  // Written at the record's id, or a new one when it is empty, replacing the document.
  QCoro::Task<> addStory(ImpactStory story);
  // Only super and NGO administrators publish to the gallery; anyone else fails with std::runtime_error.
  QCoro::Task<> addGalleryItem(GalleryItem item);
  QCoro::Task<> addEvent(NgoEvent event);
  // Adds the registration and raises the event's count by one (the atomic increment) in one batch: for
  // an event that is not stored, nothing is written and the task fails.
  QCoro::Task<> registerForEvent(QString eventId, EventRegistration registration);
  // Merged into the project at its id, or a new one when it is empty.
  QCoro::Task<> saveAdoption(AdoptionProject project);
  // Names the adopter only; the amounts stay. Fails when the project does not exist.
  QCoro::Task<> adoptProject(QString projectId, QString donorName);
  QCoro::Task<> submitFeedback(PublicFeedback feedback);
  QCoro::Task<> addScholarship(ScholarshipSponsorship scholarship);
  // Gives the new document's id.
  QCoro::Task<QString> registerVolunteer(VolunteerProfile volunteer);
  // Whether this program registered the volunteer of that id since it started (a visitor may have the
  // card of their own registration only).
  bool registeredHere(const QString& volunteerId) const;
  // A super or NGO administrator is signed in.
  bool callerIsAdministrator() const;

  // The three default places of an empty map; a map holding any place is left as it is. Only super and
  // NGO administrators place them; anyone else fails with std::runtime_error before anything is read.
  QCoro::Task<> seedDefaultLocations();
  // The same, left to run; a failure is logged, not shown.
  void startSeedingDefaultLocations();
  // "No backup yet" with 0 records and no time when the server logged none for "ngo_001".
  QCoro::Task<BackupStatus> getBackupStatus();
  // The figures of the calendar year (local time) from the four collections read whole.
  QCoro::Task<AnnualTransparencyData> buildAnnualData(int year);

  // The year summary of documents already read (the donations with their ids).
  static AnnualTransparencyData annualDataOf(int year, const QList<std::pair<QString, cloud::Map>>& donations,
                                             const QList<cloud::Map>& utilization,
                                             const QList<cloud::Map>& csr, qsizetype scholarships);

 private:
  void _requireAdministrator(const char* what) const;

  cloud::Firestore& m_db;
  std::function<AppUser()> m_currentUser;
  Coordinates m_seedPlaces;
  QSet<QString> m_ownVolunteers;
  kit::TaskScope m_scope;  // last: its tasks end after every other member
};

extern const kit::Provider<NgoEcosystemService> ngoEcosystemServiceProvider;

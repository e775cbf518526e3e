#pragma once

#include "kit/date_time.h"

#include "cloud/value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The records of the NGO's public programmes, each in its own collection below "ngos/{ngoId}". Every
// enum is stored by member name; a missing or unknown name reads as the enum's fallback member. A
// stored value of the wrong kind (a text where a number belongs) makes fromFirestore throw
// std::invalid_argument naming the key. A missing date reads as the time of reading.

inline const QString kNgoEcosystemNgoId = QStringLiteral("ngo_001");

enum class SocialPlatform { facebook, instagram, twitter };
enum class SocialPostStatus { pending, approved, published, rejected };
enum class StoryMediaType { photo, video, pdf };
enum class GalleryMediaType { photo, video, update };
enum class PublicDocumentType { ngoRegistration, certificate12A, certificate80G, auditReport, annualReport };
enum class NgoEventType { treePlantation, educationCamp, sports, cultural };
enum class MapLocationType { school, project, plantation };
enum class AdoptionType { classroom, student, library, school, smartBoard };
enum class FeedbackType { suggestion, feedback, complaint };
enum class FeedbackStatus { open, inProgress, resolved };
enum class ScholarshipType { individual, girlsEducation, merit };

// Member names, as stored and as the screens that show a member by name show it.
QString nameOf(SocialPlatform value);
QString nameOf(SocialPostStatus value);
QString nameOf(StoryMediaType value);
QString nameOf(GalleryMediaType value);
QString nameOf(PublicDocumentType value);
QString nameOf(NgoEventType value);
QString nameOf(MapLocationType value);
QString nameOf(AdoptionType value);
QString nameOf(FeedbackType value);
QString nameOf(FeedbackStatus value);
QString nameOf(ScholarshipType value);

// The labels the public screens show.
QString labelOf(PublicDocumentType value);  // "80G Certificate"
QString labelOf(NgoEventType value);        // "Sports Event"
QString labelOf(MapLocationType value);     // "Plantation"
QString labelOf(AdoptionType value);  // "Smart Board" / "स्मार्ट बोर्ड" by the language
std::pair<QString, QString> labelsOf(AdoptionType value);  // English, Hindi
QString labelOf(FeedbackType value);     // "Complaint"
QString labelOf(ScholarshipType value);  // "Merit Scholarship"

// A social media post waiting for an administrator's approval ("social_posts").
struct SocialPostDraft {
  QString id;
  QString ngoId = kNgoEcosystemNgoId;
  QString content;
  SocialPlatform platform = SocialPlatform::facebook;
  SocialPostStatus status = SocialPostStatus::pending;
  std::optional<QString> imageUrl;
  kit::LocalDateTime createdAt = kit::LocalDateTime::now();

  static SocialPostDraft fromFirestore(const QString& id, const cloud::Map& data);
  // Its own "createdAt" and the server's "updatedAt".
  cloud::Map toFirestore() const;
  bool operator==(const SocialPostDraft&) const = default;
};

// "impact_stories".
struct ImpactStory {
  QString id;
  QString ngoId = kNgoEcosystemNgoId;
  QString title;
  QString titleHi;
  QString body;
  StoryMediaType mediaType = StoryMediaType::photo;
  std::optional<QString> mediaUrl;
  QString storyType = QStringLiteral("Student Success");
  kit::LocalDateTime publishedAt = kit::LocalDateTime::now();

  static ImpactStory fromFirestore(const QString& id, const cloud::Map& data);
  // Its own "publishedAt" and the server's "createdAt".
  cloud::Map toFirestore() const;
  bool operator==(const ImpactStory&) const = default;
};

// A photo, video or progress update of a project ("gallery").
struct GalleryItem {
  QString id;
  QString ngoId = kNgoEcosystemNgoId;
  QString title;
  QString titleHi;
  QString description;
  GalleryMediaType mediaType = GalleryMediaType::photo;
  std::optional<QString> mediaUrl;
  std::optional<QString> thumbnailUrl;
  QString category = QStringLiteral("General");
  kit::LocalDateTime publishedAt = kit::LocalDateTime::now();

  static GalleryItem fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
  bool operator==(const GalleryItem&) const = default;
};

// A compliance document published elsewhere ("public_documents"); never written here.
struct PublicDocument {
  PublicDocumentType docType = PublicDocumentType::annualReport;
  QString title;
  std::optional<int> year;

  static PublicDocument fromFirestore(const cloud::Map& data);
  bool operator==(const PublicDocument&) const = default;
};

// "events".
struct NgoEvent {
  QString id;
  QString ngoId = kNgoEcosystemNgoId;
  QString title;
  QString titleHi;
  NgoEventType eventType = NgoEventType::educationCamp;
  QString venue;
  kit::LocalDateTime eventDate = kit::LocalDateTime::now();
  int maxParticipants = 100;
  int registeredCount = 0;

  static NgoEvent fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
  bool operator==(const NgoEvent&) const = default;
};

// One sign-up for an event ("registrations" below the event); written, never read back.
struct EventRegistration {
  QString eventId;
  QString name;
  QString mobile;
  QString email;
  kit::LocalDateTime registeredAt = kit::LocalDateTime::now();

  cloud::Map toFirestore() const;
};

// A school or project site on the NGO's map ("map_locations").
struct MapLocation {
  QString name;
  MapLocationType type = MapLocationType::school;
  double latitude = 0;
  double longitude = 0;

  static MapLocation fromFirestore(const cloud::Map& data);
  // "https://<host>/maps?q=<latitude>,<longitude>", each the shortest text that reads back as the
  // same number, whole numbers with ".0".
  QString mapsUrl(const QString& host) const;
  bool operator==(const MapLocation&) const = default;
};

// A classroom, student, library, school or smart board that a donor can adopt ("adoption_projects").
struct AdoptionProject {
  QString id;
  QString ngoId = kNgoEcosystemNgoId;
  std::optional<QString> schoolId;
  AdoptionType type = AdoptionType::classroom;
  QString title;
  QString description;
  double goalAmount = 0;    // rupees
  double raisedAmount = 0;  // rupees
  std::optional<QString> adoptedByDonor;
  bool isPublic = true;

  // raised / goal within 0..1; 0 without a goal above 0.
  double progress() const;
  static AdoptionProject fromFirestore(const QString& id, const cloud::Map& data);
  // The server's "updatedAt" and no creation time: saving merges into the stored project.
  cloud::Map toFirestore() const;
  bool operator==(const AdoptionProject&) const = default;
};

// A suggestion, feedback or complaint of the public ("feedback").
struct PublicFeedback {
  QString ngoId = kNgoEcosystemNgoId;
  FeedbackType type = FeedbackType::feedback;
  QString message;
  QString submitterName;
  QString submitterContact;
  FeedbackStatus status = FeedbackStatus::open;
  kit::LocalDateTime submittedAt = kit::LocalDateTime::now();

  static PublicFeedback fromFirestore(const cloud::Map& data);
  cloud::Map toFirestore() const;
  bool operator==(const PublicFeedback&) const = default;
};

// "scholarships".
struct ScholarshipSponsorship {
  QString ngoId = kNgoEcosystemNgoId;
  std::optional<QString> schoolId;
  QString studentName;
  ScholarshipType type = ScholarshipType::individual;
  QString sponsorName;
  QString sponsorContact;
  double amount = 0;  // rupees
  kit::LocalDateTime sponsoredAt = kit::LocalDateTime::now();

  static ScholarshipSponsorship fromFirestore(const cloud::Map& data);
  cloud::Map toFirestore() const;
  bool operator==(const ScholarshipSponsorship&) const = default;
};

// "volunteers".
struct VolunteerProfile {
  QString id;
  QString ngoId = kNgoEcosystemNgoId;
  QString name;
  QString mobile;
  QString email;
  QStringList skills;
  QString availability;
  QStringList interests;
  kit::LocalDateTime registeredAt = kit::LocalDateTime::now();

  // "VOL-" and the first six characters of the id in upper case (the whole id when shorter).
  QString volunteerId() const;
  static VolunteerProfile fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
  bool operator==(const VolunteerProfile&) const = default;
};

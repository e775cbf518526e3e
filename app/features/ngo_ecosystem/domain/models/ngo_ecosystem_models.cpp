/*
 * Translates the NGO's programme records to and from Firestore documents and supplies the texts
 * shown for their kinds. Reading goes through a DocumentReader and small helpers that replace
 * missing values with defaults, so an incomplete document still gives a usable record, while a
 * value of the wrong type fails the read. Writing builds the whole map from the record and leaves
 * one timestamp to the server. The enum tables serve both directions, so a name written by nameOf
 * reads back as the same member.
 */
#include "features/ngo_ecosystem/domain/models/ngo_ecosystem_models.h"

#include "core/cloud/document_reader.h"
#include "core/l10n/app_locale.h"
#include "core/offline/models/stored_code.h"
#include "kit/format.h"

#include <algorithm>
#include <array>

namespace {

// The strings in these tables are the names stored in documents. Renaming one makes documents that
// hold the old name read as the caller's fallback. The array size must match the number of rows,
// since missing rows would be filled with empty entries.
constexpr std::array<stored_code::Table<SocialPlatform>, 3> kSocialPlatforms{{
    {SocialPlatform::facebook, "facebook"},
    {SocialPlatform::instagram, "instagram"},
    {SocialPlatform::twitter, "twitter"},
}};
constexpr std::array<stored_code::Table<SocialPostStatus>, 4> kSocialStatuses{{
    {SocialPostStatus::pending, "pending"},
    {SocialPostStatus::approved, "approved"},
    {SocialPostStatus::published, "published"},
    {SocialPostStatus::rejected, "rejected"},
}};
constexpr std::array<stored_code::Table<StoryMediaType>, 3> kStoryMedia{{
    {StoryMediaType::photo, "photo"},
    {StoryMediaType::video, "video"},
    {StoryMediaType::pdf, "pdf"},
}};
constexpr std::array<stored_code::Table<GalleryMediaType>, 3> kGalleryMedia{{
    {GalleryMediaType::photo, "photo"},
    {GalleryMediaType::video, "video"},
    {GalleryMediaType::update, "update"},
}};
// These stored names are separate from the titles people see, which come from labelOf and can
// change without touching stored data.
constexpr std::array<stored_code::Table<PublicDocumentType>, 5> kDocumentTypes{{
    {PublicDocumentType::ngoRegistration, "ngoRegistration"},
    {PublicDocumentType::certificate12A, "certificate12A"},
    {PublicDocumentType::certificate80G, "certificate80G"},
    {PublicDocumentType::auditReport, "auditReport"},
    {PublicDocumentType::annualReport, "annualReport"},
}};
constexpr std::array<stored_code::Table<NgoEventType>, 4> kEventTypes{{
    {NgoEventType::treePlantation, "treePlantation"},
    {NgoEventType::educationCamp, "educationCamp"},
    {NgoEventType::sports, "sports"},
    {NgoEventType::cultural, "cultural"},
}};
constexpr std::array<stored_code::Table<MapLocationType>, 3> kLocationTypes{{
    {MapLocationType::school, "school"},
    {MapLocationType::project, "project"},
    {MapLocationType::plantation, "plantation"},
}};
constexpr std::array<stored_code::Table<AdoptionType>, 5> kAdoptionTypes{{
    {AdoptionType::classroom, "classroom"},
    {AdoptionType::student, "student"},
    {AdoptionType::library, "library"},
    {AdoptionType::school, "school"},
    {AdoptionType::smartBoard, "smartBoard"},
}};
constexpr std::array<stored_code::Table<FeedbackType>, 3> kFeedbackTypes{{
    {FeedbackType::suggestion, "suggestion"},
    {FeedbackType::feedback, "feedback"},
    {FeedbackType::complaint, "complaint"},
}};
constexpr std::array<stored_code::Table<FeedbackStatus>, 3> kFeedbackStatuses{{
    {FeedbackStatus::open, "open"},
    {FeedbackStatus::inProgress, "inProgress"},
    {FeedbackStatus::resolved, "resolved"},
}};
constexpr std::array<stored_code::Table<ScholarshipType>, 3> kScholarshipTypes{{
    {ScholarshipType::individual, "individual"},
    {ScholarshipType::girlsEducation, "girlsEducation"},
    {ScholarshipType::merit, "merit"},
}};

// The stored member name, or the fallback when the key is missing or names no member.
template <class E, std::size_t N>
E ecosystemMember(const DocumentReader& read, const char* key,
                  const std::array<stored_code::Table<E>, N>& table, E fallback) {
  // An absent key skips the table, and a name the table lacks is settled by decode; both end at
  // the fallback. A stored mediaType of "banner", for example, reads as photo where photo is the
  // fallback.
  const std::optional<QString> name = read.text(QString::fromLatin1(key));
  return name ? stored_code::decode(table, QVariant(*name), fallback) : fallback;
}

// A document without the time gets the moment of reading, so reading it again later gives a
// different value.
kit::LocalDateTime ecosystemTimeOrNow(const DocumentReader& read, const char* key) {
  const std::optional<cloud::Timestamp> at = read.timestamp(QString::fromLatin1(key));
  return at ? kit::LocalDateTime::fromMicrosSinceEpoch(at->micros) : kit::LocalDateTime::now();
}

// The inverse of the reading above: local time goes out as microseconds since the epoch in UTC and
// comes back the same way, so no time zone is stored.
cloud::Value ecosystemStamp(const kit::LocalDateTime& at) {
  return cloud::Timestamp::fromMicros(at.toUtcMicros());
}

// For texts a record always has: a missing key becomes an empty string. Optional texts call
// read.text without a default instead, which keeps "absent" apart from "empty".
QString ecosystemText(const DocumentReader& read, const char* key) {
  return read.text(QString::fromLatin1(key), QString());
}

// A document that names no NGO is taken to belong to the default one.
QString ecosystemNgo(const DocumentReader& read) {
  return read.text(QStringLiteral("ngoId"), kNgoEcosystemNgoId);
}

// A missing amount or coordinate counts as 0.
double ecosystemAmount(const DocumentReader& read, const char* key) {
  return read.number(QString::fromLatin1(key)).value_or(0);
}

// Firestore integers have 64 bits and the records keep an int, so a stored count has to fit in an
// int.
int ecosystemCount(const DocumentReader& read, const char* key, int fallback) {
  const std::optional<qint64> n = read.integer(QString::fromLatin1(key));
  return n ? int(*n) : fallback;
}

// The keys a record does not keep are still read for their kind: a mistyped one fails the read.
void ecosystemCheckTexts(const DocumentReader& read, std::initializer_list<const char*> keys) {
  // The result is dropped on purpose; the call is made only for the failure it raises on a value
  // that is not text.
  for (const char* key : keys) read.text(QString::fromLatin1(key));
}

}  // namespace

// The nameOf overloads give the stored name, not a text for display. Each uses the table its
// reader decodes with, so a new enum member needs a row there before it can be written or read.
QString nameOf(SocialPlatform value) {
  return stored_code::encode(kSocialPlatforms, value);
}
QString nameOf(SocialPostStatus value) {
  return stored_code::encode(kSocialStatuses, value);
}
QString nameOf(StoryMediaType value) {
  return stored_code::encode(kStoryMedia, value);
}
QString nameOf(GalleryMediaType value) {
  return stored_code::encode(kGalleryMedia, value);
}
QString nameOf(PublicDocumentType value) {
  return stored_code::encode(kDocumentTypes, value);
}
QString nameOf(NgoEventType value) {
  return stored_code::encode(kEventTypes, value);
}
QString nameOf(MapLocationType value) {
  return stored_code::encode(kLocationTypes, value);
}
QString nameOf(AdoptionType value) {
  return stored_code::encode(kAdoptionTypes, value);
}
QString nameOf(FeedbackType value) {
  return stored_code::encode(kFeedbackTypes, value);
}
QString nameOf(FeedbackStatus value) {
  return stored_code::encode(kFeedbackStatuses, value);
}
QString nameOf(ScholarshipType value) {
  return stored_code::encode(kScholarshipTypes, value);
}

QString labelOf(PublicDocumentType value) {
  // The enum value itself is the index, so the labels must stand in the order in which the members
  // are declared, one for each; a member without a label would read past the end. The same holds
  // for the other label arrays below.
  static const char* const kLabels[] = {"NGO Registration Certificate", "12A Certificate", "80G Certificate",
                                        "Audit Report", "Annual Report"};
  return QString::fromLatin1(kLabels[int(value)]);
}

QString labelOf(NgoEventType value) {
  static const char* const kLabels[] = {"Tree Plantation", "Education Camp", "Sports Event",
                                        "Cultural Program"};
  return QString::fromLatin1(kLabels[int(value)]);
}

QString labelOf(MapLocationType value) {
  static const char* const kLabels[] = {"School", "Project", "Plantation"};
  return QString::fromLatin1(kLabels[int(value)]);
}

std::pair<QString, QString> labelsOf(AdoptionType value) {
  // There is no default case, so the compiler can warn when a new member has no labels here. A
  // value outside the enum falls through to two empty strings.
  switch (value) {
    case AdoptionType::classroom: return {QStringLiteral("Classroom"), QStringLiteral("कक्षा")};
    case AdoptionType::student: return {QStringLiteral("Student"), QStringLiteral("छात्र")};
    case AdoptionType::library: return {QStringLiteral("Library"), QStringLiteral("पुस्तकालय")};
    case AdoptionType::school: return {QStringLiteral("School"), QStringLiteral("स्कूल")};
    case AdoptionType::smartBoard: return {QStringLiteral("Smart Board"), QStringLiteral("स्मार्ट बोर्ड")};
  }
  return {};
}

// Takes both languages from labelsOf and leaves the choice between them to ::tr, so the wording is
// kept in one place.
QString labelOf(AdoptionType value) {
  const auto [english, hindi] = labelsOf(value);
  return ::tr(english, hindi);
}

QString labelOf(FeedbackType value) {
  static const char* const kLabels[] = {"Suggestion", "Feedback", "Complaint"};
  return QString::fromLatin1(kLabels[int(value)]);
}

QString labelOf(ScholarshipType value) {
  static const char* const kLabels[] = {"Individual Student", "Girls Education", "Merit Scholarship"};
  return QString::fromLatin1(kLabels[int(value)]);
}

// The id comes from the document's name, not from its data, and toFirestore does not write it. The
// same goes for the other records that take an id.
SocialPostDraft SocialPostDraft::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  SocialPostDraft p;
  p.id = id;
  p.ngoId = ecosystemNgo(read);
  p.content = ecosystemText(read, "content");
  p.platform = ecosystemMember(read, "platform", kSocialPlatforms, SocialPlatform::facebook);
  // A missing or unknown status reads as pending, the state that still awaits a decision, so such
  // a post never appears approved or published.
  p.status = ecosystemMember(read, "status", kSocialStatuses, SocialPostStatus::pending);
  p.imageUrl = read.text(QStringLiteral("imageUrl"));
  p.createdAt = ecosystemTimeOrNow(read, "createdAt");
  return p;
}

// Here createdAt is the record's own time and updatedAt is the server's; the other records with a
// createdAt let the server set it. updatedAt is not read back.
cloud::Map SocialPostDraft::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"content", content},
      {"platform", nameOf(platform)},
      {"status", nameOf(status)},
      {"imageUrl", nullableText(imageUrl)},
      {"createdAt", ecosystemStamp(createdAt)},
      {"updatedAt", cloud::FieldValue::serverTimestamp()},
  };
}

ImpactStory ImpactStory::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  ImpactStory s;
  s.id = id;
  s.ngoId = ecosystemNgo(read);
  s.title = ecosystemText(read, "title");
  s.titleHi = ecosystemText(read, "titleHi");
  s.body = ecosystemText(read, "body");
  s.mediaType = ecosystemMember(read, "mediaType", kStoryMedia, StoryMediaType::photo);
  s.mediaUrl = read.text(QStringLiteral("mediaUrl"));
  // The story type is free text rather than an enum, so any stored value is kept as it is and only
  // a missing one gets this default.
  s.storyType = read.text(QStringLiteral("storyType"), QStringLiteral("Student Success"));
  s.publishedAt = ecosystemTimeOrNow(read, "publishedAt");
  return s;
}

// publishedAt comes from the record, while createdAt is set by the server at the write. Since a
// story replaces its document, writing an existing one again also renews createdAt.
cloud::Map ImpactStory::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"title", title},
      {"titleHi", titleHi},
      {"body", body},
      {"mediaType", nameOf(mediaType)},
      {"mediaUrl", nullableText(mediaUrl)},
      {"storyType", storyType},
      {"publishedAt", ecosystemStamp(publishedAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

// The two links stay optional, so an item without a thumbnail can be told from one whose thumbnail
// text is empty.
GalleryItem GalleryItem::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  GalleryItem g;
  g.id = id;
  g.ngoId = ecosystemNgo(read);
  g.title = ecosystemText(read, "title");
  g.titleHi = ecosystemText(read, "titleHi");
  g.description = ecosystemText(read, "description");
  g.mediaType = ecosystemMember(read, "mediaType", kGalleryMedia, GalleryMediaType::photo);
  g.mediaUrl = read.text(QStringLiteral("mediaUrl"));
  g.thumbnailUrl = read.text(QStringLiteral("thumbnailUrl"));
  // Free text as well; an item without a category is put under "General".
  g.category = read.text(QStringLiteral("category"), QStringLiteral("General"));
  g.publishedAt = ecosystemTimeOrNow(read, "publishedAt");
  return g;
}

// Every key is put in the map, the optional links through nullableText, so the document has the
// same set of keys whether or not they are filled.
cloud::Map GalleryItem::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"title", title},
      {"titleHi", titleHi},
      {"description", description},
      {"mediaType", nameOf(mediaType)},
      {"mediaUrl", nullableText(mediaUrl)},
      {"thumbnailUrl", nullableText(thumbnailUrl)},
      {"category", category},
      {"publishedAt", ecosystemStamp(publishedAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

PublicDocument PublicDocument::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  // These two keys are not kept in the record, but a wrong type in either still fails the whole
  // document.
  ecosystemCheckTexts(read, {"ngoId", "fileUrl"});
  PublicDocument d;
  // An unknown or missing type is shown as an annual report.
  d.docType = ecosystemMember(read, "docType", kDocumentTypes, PublicDocumentType::annualReport);
  d.title = ecosystemText(read, "title");
  // Without a stored year the field keeps the value it was declared with, so no year is made up.
  if (const std::optional<qint64> year = read.integer(QStringLiteral("year"))) d.year = int(*year);
  return d;
}

NgoEvent NgoEvent::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  NgoEvent e;
  e.id = id;
  e.ngoId = ecosystemNgo(read);
  e.title = ecosystemText(read, "title");
  e.titleHi = ecosystemText(read, "titleHi");
  e.eventType = ecosystemMember(read, "eventType", kEventTypes, NgoEventType::educationCamp);
  e.venue = ecosystemText(read, "venue");
  // An event stored without a date reads as taking place now.
  e.eventDate = ecosystemTimeOrNow(read, "eventDate");
  // An event stored with neither number reads as 0 registered of at most 100.
  e.maxParticipants = ecosystemCount(read, "maxParticipants", 100);
  e.registeredCount = ecosystemCount(read, "registeredCount", 0);
  return e;
}

// Writes registeredCount as the record holds it, whereas a registration raises the stored count by
// an increment. A record read before some registrations therefore carries the lower count. Both
// numbers are passed as qint64 so that they are stored as integers, the kind ecosystemCount reads.
cloud::Map NgoEvent::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"title", title},
      {"titleHi", titleHi},
      {"eventType", nameOf(eventType)},
      {"venue", venue},
      {"eventDate", ecosystemStamp(eventDate)},
      {"maxParticipants", cloud::Value(qint64(maxParticipants))},
      {"registeredCount", cloud::Value(qint64(registeredCount))},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

// The registration names its event but not the NGO. registeredAt is the time the record carries,
// and createdAt is the server's time of the write.
cloud::Map EventRegistration::toFirestore() const {
  return cloud::Map{
      {"eventId", eventId},
      {"name", name},
      {"mobile", mobile},
      {"email", email},
      {"registeredAt", ecosystemStamp(registeredAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

MapLocation MapLocation::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  // The description is checked for its type but not kept, as is the NGO's id.
  ecosystemCheckTexts(read, {"ngoId", "description"});
  MapLocation m;
  m.name = ecosystemText(read, "name");
  m.type = ecosystemMember(read, "type", kLocationTypes, MapLocationType::school);
  // A place stored without coordinates ends up at latitude 0, longitude 0 rather than being left
  // out.
  m.latitude = ecosystemAmount(read, "latitude");
  m.longitude = ecosystemAmount(read, "longitude");
  return m;
}

QString MapLocation::mapsUrl(const QString& host) const {
  return QStringLiteral("https://") + host + QStringLiteral("/maps?q=") + kit::shortestDouble(latitude) +
         u',' + kit::shortestDouble(longitude);
}

double AdoptionProject::progress() const {
  // Written as a negated comparison so that a goal that is not a number is caught along with zero
  // and negative ones; none of them reaches the division.
  if (!(goalAmount > 0)) return 0;
  // 2500 raised of 10000 gives 0.25. 12000 of 10000 would give 1.2 and is held at 1, and a
  // negative sum is held at 0.
  return std::clamp(raisedAmount / goalAmount, 0.0, 1.0);
}

AdoptionProject AdoptionProject::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  AdoptionProject a;
  a.id = id;
  a.ngoId = ecosystemNgo(read);
  a.schoolId = read.text(QStringLiteral("schoolId"));
  a.type = ecosystemMember(read, "type", kAdoptionTypes, AdoptionType::classroom);
  a.title = ecosystemText(read, "title");
  a.description = ecosystemText(read, "description");
  a.goalAmount = ecosystemAmount(read, "goalAmount");
  a.raisedAmount = ecosystemAmount(read, "raisedAmount");
  a.adoptedByDonor = read.text(QStringLiteral("adoptedByDonor"));
  // Only a stored false hides a project; a missing key leaves it public.
  a.isPublic = read.boolean(QStringLiteral("isPublic")).value_or(true);
  return a;
}

// Has no createdAt, because a project is saved again by merging and a creation stamp would be
// renewed each time. The raised amount and the adopter are written along with the rest, so a save
// puts back the values the record held when it was read. The amounts are stored as doubles even
// when they are whole.
cloud::Map AdoptionProject::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"schoolId", nullableText(schoolId)},
      {"type", nameOf(type)},
      {"title", title},
      {"description", description},
      {"goalAmount", cloud::Value(double(goalAmount))},
      {"raisedAmount", cloud::Value(double(raisedAmount))},
      {"adoptedByDonor", nullableText(adoptedByDonor)},
      {"isPublic", isPublic},
      {"updatedAt", cloud::FieldValue::serverTimestamp()},
  };
}

// The document's id is not kept, so a feedback record cannot be traced back to its document from
// here.
PublicFeedback PublicFeedback::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  PublicFeedback f;
  f.ngoId = ecosystemNgo(read);
  f.type = ecosystemMember(read, "type", kFeedbackTypes, FeedbackType::feedback);
  f.message = ecosystemText(read, "message");
  f.submitterName = ecosystemText(read, "submitterName");
  f.submitterContact = ecosystemText(read, "submitterContact");
  // Feedback with a missing or unknown status counts as open, so it is not mistaken for resolved.
  f.status = ecosystemMember(read, "status", kFeedbackStatuses, FeedbackStatus::open);
  f.submittedAt = ecosystemTimeOrNow(read, "submittedAt");
  return f;
}

// The status is written from the record, so a new submission is stored with whatever status its
// record carries.
cloud::Map PublicFeedback::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"type", nameOf(type)},
      {"message", message},
      {"submitterName", submitterName},
      {"submitterContact", submitterContact},
      {"status", nameOf(status)},
      {"submittedAt", ecosystemStamp(submittedAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

ScholarshipSponsorship ScholarshipSponsorship::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  ScholarshipSponsorship s;
  s.ngoId = ecosystemNgo(read);
  // Stays empty when the sponsorship is not tied to a school, as opposed to a school with an empty
  // id.
  s.schoolId = read.text(QStringLiteral("schoolId"));
  s.studentName = ecosystemText(read, "studentName");
  s.type = ecosystemMember(read, "type", kScholarshipTypes, ScholarshipType::individual);
  s.sponsorName = ecosystemText(read, "sponsorName");
  s.sponsorContact = ecosystemText(read, "sponsorContact");
  s.amount = ecosystemAmount(read, "amount");
  s.sponsoredAt = ecosystemTimeOrNow(read, "sponsoredAt");
  return s;
}

// The amount is stored as a double, the same kind as the project amounts. sponsoredAt is the
// record's time, and createdAt is the server's.
cloud::Map ScholarshipSponsorship::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"schoolId", nullableText(schoolId)},
      {"studentName", studentName},
      {"type", nameOf(type)},
      {"sponsorName", sponsorName},
      {"sponsorContact", sponsorContact},
      {"amount", cloud::Value(double(amount))},
      {"sponsoredAt", ecosystemStamp(sponsoredAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

// Made from the first six characters of the document id: "k3fp9xqa" gives "VOL-K3FP9X". A shorter
// id is used whole, and an empty one leaves just "VOL-", so the profile needs its document id
// before a card is made.
QString VolunteerProfile::volunteerId() const {
  return QStringLiteral("VOL-") + id.left(6).toUpper();
}

VolunteerProfile VolunteerProfile::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  VolunteerProfile v;
  v.id = id;
  v.ngoId = ecosystemNgo(read);
  v.name = ecosystemText(read, "name");
  v.mobile = ecosystemText(read, "mobile");
  v.email = ecosystemText(read, "email");
  // Skills and interests are lists of texts, not one joined string; the card joins the skills
  // itself.
  v.skills = read.textList(QStringLiteral("skills"));
  v.availability = ecosystemText(read, "availability");
  v.interests = read.textList(QStringLiteral("interests"));
  v.registeredAt = ecosystemTimeOrNow(read, "registeredAt");
  return v;
}

// The id is left out because it is the document's name, which a new registration gets only when it
// is stored. The card number is derived from it and is not stored either.
cloud::Map VolunteerProfile::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"name", name},
      {"mobile", mobile},
      {"email", email},
      {"skills", textArray(skills)},
      {"availability", availability},
      {"interests", textArray(interests)},
      {"registeredAt", ecosystemStamp(registeredAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}

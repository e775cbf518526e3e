// The programme records read and written: the fallbacks of missing keys and unknown member names, the
// kinds a read refuses, the derived values and the keys each record writes.
#include "features/ngo_ecosystem/domain/models/ngo_ecosystem_models.h"

#include "cloud/value.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A server timestamp is a sentinel that stands in for a time, so it has no micros to compare and
// the tests can check only its kind. isSentinel() comes first because sentinel() is dereferenced
// right after it.
bool isServerTime(const cloud::Value& v) {
  return v.isSentinel() && v.sentinel()->kind == cloud::Sentinel::Kind::ServerTimestamp;
}

TEST(NgoEcosystemRecords, MissingKeysAndUnknownNamesReadAsTheirFallbacks) {
  // The empty map stands for a document without fields. The id is handed over beside the map, so
  // it does not depend on a key.
  const SocialPostDraft post = SocialPostDraft::fromFirestore("p1", {});
  EXPECT_EQ(post.ngoId, "ngo_001");
  EXPECT_EQ(post.platform, SocialPlatform::facebook);
  EXPECT_EQ(post.status, SocialPostStatus::pending);
  EXPECT_FALSE(post.imageUrl.has_value());
  EXPECT_EQ(ImpactStory::fromFirestore("s", {}).storyType, "Student Success");
  EXPECT_EQ(GalleryItem::fromFirestore("g", {}).category, "General");
  const NgoEvent event = NgoEvent::fromFirestore("e", {{"title", "Camp"}});
  EXPECT_EQ(event.maxParticipants, 100);
  EXPECT_EQ(event.registeredCount, 0);
  EXPECT_EQ(event.eventType, NgoEventType::educationCamp);
  // A name that matches no status gives the fallback and does not throw. The wrong kinds in the
  // next test are treated more strictly.
  EXPECT_EQ(PublicFeedback::fromFirestore({{"status", "closed"}}).status, FeedbackStatus::open);
  EXPECT_EQ(AdoptionProject::fromFirestore("a", {{"type", "bench"}}).type, AdoptionType::classroom);
  // "certificate" is just the beginning of the known name "certificate80G". A partial match does
  // not count, so the fallback is read.
  EXPECT_EQ(PublicDocument::fromFirestore({{"docType", "certificate"}}).docType,
            PublicDocumentType::annualReport);
  // The missing title reads as empty text, and comparing the whole record checks that together
  // with the kind and the year.
  EXPECT_EQ(PublicDocument::fromFirestore({{"docType", "certificate80G"}, {"year", 2025}}),
            (PublicDocument{PublicDocumentType::certificate80G, "", 2025}));
  EXPECT_TRUE(AdoptionProject::fromFirestore("a", {}).isPublic);
  EXPECT_EQ(MapLocation::fromFirestore({{"type", "plantation"}}).type, MapLocationType::plantation);
  EXPECT_EQ(ScholarshipSponsorship::fromFirestore({{"type", "merit"}}).type, ScholarshipType::merit);
}

TEST(NgoEcosystemRecords, AmountsTakeAnyNumberAndAWrongKindFailsTheRead) {
  // One amount is a whole number and the other a real. Both read as reals, and 90000 / 150000
  // gives the progress 0.6.
  const AdoptionProject whole =
      AdoptionProject::fromFirestore("a", {{"goalAmount", 150000}, {"raisedAmount", 90000.0}});
  EXPECT_EQ(whole.goalAmount, 150000.0);
  EXPECT_DOUBLE_EQ(whole.progress(), 0.6);
  const struct {
    const char* name;
    std::function<void()> read;
  } refused[] = {
      {"text count",
       [] {
         NgoEvent::fromFirestore("e", {{"maxParticipants", "50"}});
       }},
      {"number title",
       [] {
         ImpactStory::fromFirestore("s", {{"title", 5}});
       }},
      {"text amount",
       [] {
         ScholarshipSponsorship::fromFirestore({{"amount", "500"}});
       }},
      {"kept-out key",
       [] {
         // A description of the wrong kind refuses the whole location, even with no other key in
         // the map.
         MapLocation::fromFirestore({{"description", 3}});
       }},
      {"list of numbers",
       [] {
         // The elements are checked as well as the list: an array is the right kind here, but the
         // number inside it is not text.
         VolunteerProfile::fromFirestore("v", {{"skills", cloud::Array{cloud::Value(1)}}});
       }},
  };
  for (const auto& r : refused) EXPECT_THROW(r.read(), std::invalid_argument) << r.name;
}

TEST(NgoEcosystemRecords, DerivedValues) {
  const struct {
    // A goal of zero or less gives 0, so nothing is divided by it. The other results are held
    // between 0 and 1: 2000 / 1000 would be 2 and becomes 1, and -10 / 1000 would be -0.01 and
    // becomes 0.
    double goal, raised, progress;
  } projects[] = {{150000, 90000, 0.6}, {0, 500, 0}, {-5, 1, 0}, {1000, 2000, 1}, {1000, -10, 0}};
  for (const auto& p : projects) {
    AdoptionProject a;
    a.goalAmount = p.goal;
    a.raisedAmount = p.raised;
    EXPECT_DOUBLE_EQ(a.progress(), p.progress) << p.goal << " " << p.raised;
  }
  // The volunteer id is "VOL-" and the first six characters of the document id in capitals. A
  // shorter id such as "x9" is used whole, without padding.
  EXPECT_EQ(VolunteerProfile::fromFirestore("ab12cdXyZ", {}).volunteerId(), "VOL-AB12CD");
  EXPECT_EQ(VolunteerProfile::fromFirestore("x9", {}).volunteerId(), "VOL-X9");
  // A whole coordinate keeps one decimal, so 77 becomes "77.0". Other coordinates keep their own
  // digits without added zeros.
  EXPECT_EQ((MapLocation{"", MapLocationType::school, 12.5, 77}).mapsUrl("maps.example"),
            "https://maps.example/maps?q=12.5,77.0");
  EXPECT_EQ((MapLocation{"", MapLocationType::school, 26.9124, 75.7873}).mapsUrl("m"),
            "https://m/maps?q=26.9124,75.7873");
}

TEST(NgoEcosystemRecords, EachRecordWritesItsOwnTimeAndTheServersTime) {
  const kit::LocalDateTime when(2026, 3, 5, 9, 30);
  ImpactStory story;
  story.title = "Library";
  story.publishedAt = when;
  const cloud::Map s = story.toFirestore();
  // The order of the keys is compared too. The id is not among them, because it names the
  // document.
  EXPECT_EQ(s.keys(), (QStringList{"ngoId", "title", "titleHi", "body", "mediaType", "mediaUrl", "storyType",
                                   "publishedAt", "createdAt"}));
  EXPECT_EQ(s.value("publishedAt").toTimestamp()->micros, when.toUtcMicros());
  EXPECT_TRUE(isServerTime(s.value("createdAt")));
  // A story without media still writes the key, with null as its value.
  EXPECT_TRUE(s.value("mediaUrl").isNull());

  AdoptionProject project;
  project.goalAmount = 5000;
  const cloud::Map a = project.toFirestore();
  EXPECT_TRUE(isServerTime(a.value("updatedAt")));
  // Saving a project merges into the stored document, so a createdAt written here would replace
  // the first one at each later save.
  EXPECT_FALSE(a.contains("createdAt"));
  // The whole amount 5000 must still be stored as a real, so that the field keeps one type
  // whatever the amount.
  EXPECT_EQ(a.value("goalAmount").type(), cloud::Value::Type::Double);
  EXPECT_EQ(a.value("type").toString(), "classroom");

  SocialPostDraft post;
  post.platform = SocialPlatform::instagram;
  post.createdAt = when;
  const cloud::Map p = post.toFirestore();
  EXPECT_EQ(p.value("createdAt").toTimestamp()->micros, when.toUtcMicros());
  EXPECT_TRUE(isServerTime(p.value("updatedAt")));
  EXPECT_EQ(p.value("platform").toString(), "instagram");

  NgoEvent event;
  const cloud::Map e = event.toFirestore();
  // An untouched event writes its default of 100 places as a number.
  EXPECT_EQ(e.value("maxParticipants"), cloud::Value(100));
  EXPECT_TRUE(isServerTime(e.value("createdAt")));
  EXPECT_FALSE(e.contains("id"));

  VolunteerProfile volunteer;
  volunteer.skills = {"Teaching", "Art"};
  const cloud::Map v = volunteer.toFirestore();
  EXPECT_EQ(VolunteerProfile::fromFirestore("v", v).skills, QStringList({"Teaching", "Art"}));
  // Even an empty registration writes all six keys.
  EXPECT_EQ(EventRegistration{}.toFirestore().keys(),
            (QStringList{"eventId", "name", "mobile", "email", "registeredAt", "createdAt"}));
}

TEST(NgoEcosystemRecords, RecordsReadBackWhatTheyWrite) {
  const kit::LocalDateTime when(2026, 7, 1, 8, 0);
  // The NGO and the status differ from their fallbacks, so a key lost in writing or reading would
  // make the records unequal.
  PublicFeedback feedback{"ngo_002", FeedbackType::complaint,    "Late bus", "Asha",
                          "98",      FeedbackStatus::inProgress, when};
  EXPECT_EQ(PublicFeedback::fromFirestore(feedback.toFirestore()), feedback);
  // The half rupee shows that the amount is not cut to a whole number on its way through the map.
  ScholarshipSponsorship scholarship{"ngo_001", QString("s1"), "Rani",  ScholarshipType::girlsEducation,
                                     "Mehta",   "m@x.in",      12000.5, when};
  EXPECT_EQ(ScholarshipSponsorship::fromFirestore(scholarship.toFirestore()), scholarship);
  GalleryItem item;
  item.id = "g1";
  item.mediaType = GalleryMediaType::update;
  item.thumbnailUrl = "t.png";
  item.publishedAt = when;
  EXPECT_EQ(GalleryItem::fromFirestore("g1", item.toFirestore()), item);
}

}  // namespace

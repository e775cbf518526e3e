/*
 * Keeps a reduced public copy of each school document in step with the original. A commit trigger
 * receives the written paths, reads the stored school again and writes or removes its copy. Fields
 * pass by an allow list, so a new school field stays private until its key is added there.
 */
#include "core/school_context/server/public_school_projection.h"

#include "cloud/cloud_app.h"

namespace {

// The keys of a school document the public may read.
const char* const kPublicKeys[] = {
    "schoolCode", "name",    "schoolType", "schoolCategory", "udiseCode", "logoUrl",    "bannerUrl",
    "website",    "schoolPhone", "address", "village",       "city",      "state",      "district",
    "tehsil",     "block",   "pincode",    "principalName",  "codePrefix", "ngoId",     "status",
    "active",     "profileComplete"};

void project(cloud::CloudApp& app, const QString& schoolId, const std::optional<cloud::Map>& school) {
  const QString path = QString::fromLatin1(PublicSchoolProjection::kCollection) + QLatin1Char('/') + schoolId;
  if (!school) {
    app.putServerDocument(path, std::nullopt);
    return;
  }
  app.putServerDocument(path, PublicSchoolProjection::of(*school));
}

}  // namespace

cloud::Map PublicSchoolProjection::of(const cloud::Map& school) {
  cloud::Map out;
  for (const char* key : kPublicKeys) {
    const QString k = QString::fromLatin1(key);
    // An absent key stays absent instead of becoming an empty value.
    if (school.contains(k)) out.insert(k, school.value(k));
  }
  return out;
}

void PublicSchoolProjection::install(cloud::CloudApp& app) {
  cloud::CloudApp* target = &app;
  const bool embedded = app.setCommitTrigger([target](const std::vector<QString>& paths) {
    for (const QString& path : paths) {
      const QStringList parts = path.split(QLatin1Char('/'));
      // "schools/abc" has two parts and passes; "schools/abc/classes/x" has four and is skipped.
      if (parts.size() != 2 || parts[0] != QLatin1String("schools")) continue;
      project(*target, parts[1], target->storedDocument(path));
    }
  });
  if (!embedded) return;
  // Schools stored before the trigger existed get their copy here.
  for (const auto& [id, fields] : app.storedCollection(QStringLiteral("schools"))) project(app, id, fields);
}

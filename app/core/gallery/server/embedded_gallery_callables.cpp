/*
 * Answers upload, caption change and delete for school gallery photos, against the server-side
 * Firestore and storage of the embedded backend. A handler first checks the ids in the request,
 * then has galleryManager confirm the caller's role and reach, and writes only after that.
 * Refusals are thrown as CloudException, so no handler returns a failure result. A photo is a
 * document plus a picture whose storage path is built from the school's and the photo's ids, so
 * delete can find the picture without trusting the path kept in the document. The handlers share
 * no state between calls.
 */
#include "core/gallery/server/embedded_gallery_callables.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/cloud/document_reader.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QBuffer>
#include <QImageReader>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

// A JPEG picture of a phone's camera is a few megabytes; the client sends it scaled to 1,280 pixels.
constexpr qsizetype kGalleryMaxBytes = 10 * 1024 * 1024;

// Being noreturn, it lets the checks below read as guards: the code after a call to it runs only
// for accepted input.
[[noreturn]] void refuseGallery(const QString& code, const QString& why, int status) {
  throw CloudException(code, why, status);
}

// Role is only half of the test; galleryManager also asks whether the caller reaches the school in
// question.
bool managesGallery(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacher || role == UserRole::teacherAdmin ||
         role == UserRole::superAdmin || role == UserRole::ngoAdmin;
}

// A missing or null member reads as empty text, so optional fields such as the caption need no
// special case. A number or a flag is refused rather than converted, and outer spaces are dropped.
QString galleryText(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  if (v.isNull()) return {};
  if (!v.isString()) {
    refuseGallery(QStringLiteral("invalid-argument"),
                  QString::fromLatin1(key) + QStringLiteral(" must be text"), 400);
  }
  return v.toString().trimmed();
}

// The ids go into document and storage paths, so a slash such as in "a/b" would address a
// different place. An id of spaces only is refused too, since galleryText has already trimmed it
// to nothing.
QString gallerySegment(const Map& request, const char* key) {
  const QString id = galleryText(request, key);
  if (id.isEmpty() || id.contains(QLatin1Char('/')) || id == QLatin1String(".") ||
      id == QLatin1String("..")) {
    refuseGallery(QStringLiteral("invalid-argument"),
                  QString::fromLatin1(key) + QStringLiteral(" must be one path segment"), 400);
  }
  return id;
}

// The caller, once it is known to manage the gallery of a school it reaches.
QCoro::Task<AppUser> galleryManager(const CallContext& ctx, QString schoolId) {
  const AppUser caller = co_await embeddedCaller(ctx);
  // Checked before the id is used to name the school's document below.
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    refuseGallery(QStringLiteral("invalid-argument"), QStringLiteral("schoolId must be one path segment"),
                  400);
  }
  const cloud::DocumentSnapshot school =
      co_await ctx.app->serverFirestore().collection(QStringLiteral("schools")).doc(schoolId).get();
  // A school without a document, or without an ngoId, gives no NGO here; reaches then decides
  // without one.
  const std::optional<QString> schoolNgo =
      school.exists() ? DocumentReader(school.data()).text("ngoId") : std::nullopt;
  // Both conditions must hold: a teacher of another school has the right role but is refused for
  // lack of reach.
  if (!managesGallery(caller.role) || !AdminAccess::reaches(caller, schoolId, schoolNgo)) {
    refuseGallery(QStringLiteral("permission-denied"),
                  QStringLiteral("Not allowed to change the gallery of school ") + schoolId, 403);
  }
  co_return caller;
}

// The picture's bytes: standard Base64 of JPEG data that decodes as a picture.
QByteArray galleryJpeg(const Map& request) {
  // The content type may be left out; when it is given it must be exactly image/jpeg. Either way
  // the bytes themselves are tested below.
  const QString contentType = galleryText(request, "contentType");
  if (!contentType.isEmpty() && contentType != QLatin1String("image/jpeg")) {
    refuseGallery(QStringLiteral("invalid-argument"), QStringLiteral("Only JPEG pictures are accepted"), 400);
  }
  // The abort option makes a stray character fail the whole decoding; by default Qt skips such
  // characters and would return altered bytes.
  const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
      galleryText(request, "base64").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // Empty text decodes without an error, so the emptiness test is what refuses a request with no
  // picture.
  if (!decoded || decoded.decoded.isEmpty()) {
    refuseGallery(QStringLiteral("invalid-argument"), QStringLiteral("base64 is not Base64 data"), 400);
  }
  const QByteArray& bytes = decoded.decoded;
  // The limit applies to the decoded bytes. Base64 text is about a third longer, so a picture of 9
  // MB passes although its text is some 12 MB.
  if (bytes.size() > kGalleryMaxBytes) {
    refuseGallery(QStringLiteral("invalid-argument"), QStringLiteral("The picture is larger than 10 MB"),
                  400);
  }
  // QBuffer needs a non-const array to work on, while the decoded bytes are const.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  QImageReader reader(&buffer, "jpeg");
  // Keeps the reader to the JPEG handler named above; otherwise Qt could pick another format from
  // the content.
  reader.setDecideFormatFromContent(false);
  // The first three bytes must be the JPEG start marker, and the header must give a size that is
  // not empty. This refuses another format sent under a JPEG content type.
  if (!bytes.startsWith("\xFF\xD8\xFF") || !reader.canRead() || reader.size().isEmpty()) {
    refuseGallery(QStringLiteral("invalid-argument"), QStringLiteral("Only JPEG pictures are accepted"), 400);
  }
  return bytes;
}

// Serves both as the Firestore collection path and as the storage folder, for example
// "schools/s1/gallery". Changing it moves both, and pictures already stored would no longer be
// found by delete.
QString galleryCollection(const QString& schoolId) {
  return QStringLiteral("schools/%1/gallery").arg(schoolId);
}

QCoro::Task<Map> uploadGalleryPhoto(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = gallerySegment(request, "schoolId");
  // The permission check comes before the picture is decoded, so a caller without rights costs no
  // decoding.
  const AppUser caller = co_await galleryManager(ctx, schoolId);
  const QByteArray jpeg = galleryJpeg(request);
  const QString caption = galleryText(request, "caption");
  const QString album = galleryText(request, "album");

  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::QuerySnapshot held = co_await db.collection(galleryCollection(schoolId)).get();
  // With 49 photos held the upload goes on and makes the fiftieth; with 50 it is refused before
  // anything is stored.
  if (held.size() >= kGalleryPhotoLimit) {
    refuseGallery(QStringLiteral("resource-exhausted"),
                  QStringLiteral("Gallery is full (50 max). Delete a photo to add a new one."), 429);
  }
  // doc() without a name picks a new id and writes nothing yet, so the id can name the picture
  // first: "schools/s1/gallery/" plus the id plus ".jpg".
  const cloud::DocumentReference photo = db.collection(galleryCollection(schoolId)).doc();
  const QString path = galleryCollection(schoolId) + QLatin1Char('/') + photo.id() + QStringLiteral(".jpg");
  // The picture goes in before its document, because the document needs the download address. If
  // storing fails, the exception leaves no document pointing at a missing picture.
  co_await ctx.app->storage().putBytes(path, jpeg, QStringLiteral("image/jpeg"));
  const QString url = co_await ctx.app->storage().downloadUrl(path);
  const Map fields{
      {"url", url},          {"caption", caption},       {"album", album},
      {"storagePath", path}, {"uploadedBy", caller.uid}, {"createdAt", cloud::FieldValue::serverTimestamp()}};
  co_await photo.set(fields);
  co_return Map{{"success", true}, {"photoId", photo.id()}};
}

QCoro::Task<Map> updateGalleryPhotoCaption(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = gallerySegment(request, "schoolId");
  const QString photoId = gallerySegment(request, "photoId");
  co_await galleryManager(ctx, schoolId);
  // Both fields are written below, so a caption or album left out of the request replaces the
  // stored one with empty text.
  const QString caption = galleryText(request, "caption");
  const QString album = galleryText(request, "album");
  const cloud::DocumentReference photo =
      ctx.app->serverFirestore().collection(galleryCollection(schoolId)).doc(photoId);
  // Looked up first so that an unknown id is answered with the gallery's own not-found refusal.
  const cloud::DocumentSnapshot current = co_await photo.get();
  if (!current.exists()) refuseGallery(QStringLiteral("not-found"), QStringLiteral("Photo not found"), 404);
  const Map fields{{"caption", caption}, {"album", album}};
  co_await photo.update(fields);
  co_return Map{{"success", true}};
}

QCoro::Task<Map> deleteGalleryPhoto(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = gallerySegment(request, "schoolId");
  const QString photoId = gallerySegment(request, "photoId");
  co_await galleryManager(ctx, schoolId);
  const cloud::DocumentReference photo =
      ctx.app->serverFirestore().collection(galleryCollection(schoolId)).doc(photoId);
  const cloud::DocumentSnapshot current = co_await photo.get();
  if (!current.exists()) refuseGallery(QStringLiteral("not-found"), QStringLiteral("Photo not found"), 404);
  // Only the picture this upload stored, never a path a document was made to name.
  const QString path = galleryCollection(schoolId) + QLatin1Char('/') + photoId + QStringLiteral(".jpg");
  // A picture that is already gone does not stop the delete, or its document could never be
  // removed. Any other storage failure is passed on while the document still exists, so the same
  // call can be repeated.
  try {
    co_await ctx.app->storage().remove(path);
  } catch (const CloudException& e) {
    if (e.code() != QLatin1String("not-found")) throw;
  }
  co_await photo.remove();
  co_return Map{{"success", true}};
}

}  // namespace

void registerEmbeddedGalleryCallables(cloud::CloudApp& app) {
  // An app without an identity admin gets none of these handlers.
  if (!app.identityAdmin()) return;
  app.functions().registerHandler(QStringLiteral("uploadGalleryPhoto"), uploadGalleryPhoto);
  app.functions().registerHandler(QStringLiteral("updateGalleryPhotoCaption"), updateGalleryPhotoCaption);
  app.functions().registerHandler(QStringLiteral("deleteGalleryPhoto"), deleteGalleryPhoto);
}

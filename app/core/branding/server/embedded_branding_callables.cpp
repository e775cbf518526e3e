/*
 * Answers the upload of one branding image. The caller is resolved first, then the owner, the
 * permission, the slot, the content type and the bytes are checked in that order, and the first
 * failure is thrown as a CloudException that ends the call. Storage is written only after the last
 * check, and the owner's document only after storage has given a URL.
 */
#include "core/branding/server/embedded_branding_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

[[noreturn]] void refuseBranding(const QString& code, const QString& why, int status) {
  throw CloudException(code, why, status);
}

[[noreturn]] void badBrandingField(const QString& why) {
  refuseBranding(QStringLiteral("invalid-argument"), why, 400);
}

// Empty text passes here; the test that follows each use turns it away: the owner pattern, the
// slot list, the two content types or the empty-image test.
QString brandingText(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  if (!v.isString()) badBrandingField(QString::fromLatin1(key) + QStringLiteral(" must be text"));
  return v.toString();
}

// Whose branding an upload changes: a school or an NGO, by an id that is one plain path segment.
struct BrandingOwner {
  bool ngo = false;
  QString id;
  QString path() const { return (ngo ? QStringLiteral("ngos/") : QStringLiteral("schools/")) + id; }
};

BrandingOwner brandingOwner(const Map& request) {
  // The id may hold neither slash nor dot, so path() stays two segments: "ngos/n_1" gives ngo =
  // true and id "n_1", while "schools/a/b" is refused.
  static const QRegularExpression shape(QStringLiteral("^(schools|ngos)/([A-Za-z0-9_-]+)$"));
  const QRegularExpressionMatch m = shape.match(brandingText(request, "ownerPath"));
  if (!m.hasMatch()) badBrandingField(QStringLiteral("ownerPath must be schools/<id> or ngos/<id>"));
  return {.ngo = m.captured(1) == QLatin1String("ngos"), .id = m.captured(2)};
}

// For anyone but a super administrator, role and id must both fit the kind of owner, so an NGO
// administrator whose ngoId equals a school's id still may not change that school.
bool mayBrand(const AppUser& caller, const BrandingOwner& owner) {
  if (caller.role == UserRole::superAdmin) return true;
  if (owner.ngo) return caller.role == UserRole::ngoAdmin && caller.ngoId && *caller.ngoId == owner.id;
  return (caller.role == UserRole::principal || caller.role == UserRole::teacherAdmin) &&
         caller.storedSchoolId() && *caller.storedSchoolId() == owner.id;
}

// The decoded image: at most 3 MB of something an image reader can read.
QByteArray brandingImage(const Map& request) {
  // Without the abort flag Qt would skip characters outside the Base64 alphabet and decode the
  // rest. A character outside Latin-1 becomes a question mark, which is refused the same way.
  const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
      brandingText(request, "base64").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) badBrandingField(QStringLiteral("base64 is not Base64 data"));
  QByteArray bytes = decoded.decoded;
  // The limit applies after decoding: 3,145,728 bytes pass, one more is refused.
  if (bytes.size() > kBrandingImageMaxBytes) badBrandingField(QStringLiteral("base64 holds more than 3 MB"));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // An unknown size counts as empty, so data whose dimensions the reader cannot tell is refused
  // too.
  if (!reader.canRead() || reader.size().isEmpty()) badBrandingField(QStringLiteral("base64 is not an image"));
  return bytes;
}

QCoro::Task<Map> uploadBrandingAsset(const CallContext& ctx, const Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  const Map request = data.toMap();
  const BrandingOwner owner = brandingOwner(request);
  if (!mayBrand(caller, owner)) {
    refuseBranding(QStringLiteral("permission-denied"),
                   QStringLiteral("ownerPath: not allowed to change the branding of ") + owner.path(), 403);
  }
  const QString key = brandingText(request, "key");
  if (!brandingSlotKeys().contains(key)) badBrandingField(QStringLiteral("key is not a branding image"));
  const QString contentType = brandingText(request, "contentType");
  if (contentType != QLatin1String("image/png") && contentType != QLatin1String("image/jpeg")) {
    badBrandingField(QStringLiteral("contentType must be image/png or image/jpeg"));
  }
  const QByteArray image = brandingImage(request);

  // A folder of its own: the template store's images and the school's logo and banner lie under
  // "branding" and keep their names.
  const QString extension = contentType == QLatin1String("image/png") ? QStringLiteral(".png") : QStringLiteral(".jpg");
  const QString stored = owner.path() + QStringLiteral("/branding_assets/") + key + extension;
  // The bytes go first: if storing them or getting the URL throws, the document keeps its old
  // fields.
  co_await ctx.app->storage().putBytes(stored, image, contentType);
  const QString url = co_await ctx.app->storage().downloadUrl(stored);
  const Map fields{{key + QStringLiteral("Url"), url}, {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  // Merging keeps the URLs of the other slots: an upload for "logo" changes only "logoUrl" and
  // "updatedAt".
  co_await ctx.app->serverFirestore()
      .doc(owner.path() + QStringLiteral("/branding/assets"))
      .set(fields, cloud::SetOptions::merged());
  co_return Map{{"url", url}};
}

}  // namespace

const QStringList& brandingSlotKeys() {
  static const QStringList keys{
      QStringLiteral("logo"),     QStringLiteral("signature"), QStringLiteral("idCardFront"),
      QStringLiteral("idCardBack"), QStringLiteral("certificate"), QStringLiteral("niyukti"),
      QStringLiteral("donation"), QStringLiteral("slip"),      QStringLiteral("aboutUs"),
      QStringLiteral("presidentImage")};
  return keys;
}

void registerEmbeddedBrandingCallables(cloud::CloudApp& app) {
  if (!app.identityAdmin()) return;
  app.functions().registerHandler(QStringLiteral("uploadBrandingAsset"), uploadBrandingAsset);
}

#pragma once

#include <QString>
#include <QStringList>

namespace cloud {
class CloudApp;
}

// The server side of the branding page, answered in process by the embedded backend.
// "uploadBrandingAsset" {ownerPath, key, base64, contentType} stores one image of a school's or an
// NGO's branding under the owner's "branding_assets" folder and merges its download URL as
// "<key>Url", with "updatedAt", into "<ownerPath>/branding/assets"; it answers {"url"}. It is the
// only guard of that write, so it refuses (naming the field, storing nothing) an owner that is not
// "schools/<id>" or "ngos/<id>", a key that is not one of the page's slots, a content type other than
// PNG or JPEG, bytes over 3 MB or no readable image, and any caller but a super administrator, the
// administrator of that NGO, or a principal or teacher administrator of that school.
void registerEmbeddedBrandingCallables(cloud::CloudApp& app);

// The image slots of the branding page, in the page's order.
const QStringList& brandingSlotKeys();

// The most decoded bytes one branding image may have.
inline constexpr qsizetype kBrandingImageMaxBytes = 3 * 1024 * 1024;

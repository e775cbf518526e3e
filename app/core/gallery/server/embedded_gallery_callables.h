#pragma once

namespace cloud {
class CloudApp;
}

// The server side of the school gallery, answered in process by the embedded backend. Only a
// principal, teacher, teacher administrator, super administrator or NGO administrator who reaches the
// school may call them; anything refused writes nothing.
// "uploadGalleryPhoto" {schoolId, base64, caption, album, contentType "image/jpeg"} stores the JPEG
// (standard Base64 of JPEG data, nothing else) under the school's gallery folder and writes the photo's
// document with its download "url", "caption", "album" and the server's "createdAt"; a gallery already
// holding 50 photos takes no more. Answers {"success", "photoId"}.
// "updateGalleryPhotoCaption" {schoolId, photoId, caption, album} sets a photo's caption and album.
// "deleteGalleryPhoto" {schoolId, photoId} removes the photo's document and its stored picture.
void registerEmbeddedGalleryCallables(cloud::CloudApp& app);

// Photos a school's gallery holds at most.
inline constexpr int kGalleryPhotoLimit = 50;

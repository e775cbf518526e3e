/*
 * Turns gallery documents into GalleryPhoto records and delivers them as a live feed. watchGallery
 * supplies the query and a reader that fills one feed per snapshot, passing each document through
 * fromFirestore, which replaces unusable fields with empty values instead of failing.
 */
#include "features/gallery/data/gallery_photo.h"

#include "cloud/firestore.h"
#include "core/cloud/live_list.h"
#include "core/cloud/school_document_path.h"
#include "kit/format.h"

namespace {

QString galleryPhotoText(const cloud::Map& data, const char* key) {
  const cloud::Value v = data.value(QString::fromLatin1(key));
  return v.isString() ? v.toString() : QString();
}

}  // namespace

QString GalleryPhoto::dateText() const {
  return createdAt ? kit::formatDate(*createdAt, u"dd/MM/yyyy") : QString();
}

GalleryPhoto GalleryPhoto::fromFirestore(const QString& id, const cloud::Map& data) {
  GalleryPhoto photo{.id = id,
                     .url = galleryPhotoText(data, "url"),
                     .caption = galleryPhotoText(data, "caption"),
                     .album = galleryPhotoText(data, "album")};
  // Without a timestamp createdAt stays unset, and dateText then gives an empty string.
  if (const std::optional<cloud::Timestamp> at = data.value(QStringLiteral("createdAt")).toTimestamp())
    photo.createdAt = kit::LocalDateTime::fromMicrosSinceEpoch(at->micros);
  return photo;
}

kit::BroadcastStream<GalleryFeed> watchGallery(cloud::Firestore& db, const QString& schoolId) {
  if (schoolId.isEmpty()) {
    kit::BroadcastStream<GalleryFeed> empty;
    auto publish = empty.sink();
    // Without a school no query is made. The empty feed is published from the stream's hook, not
    // here, where nobody listens yet.
    empty.setHooks([publish] { publish(GalleryFeed{}); }, {});
    return empty;
  }
  return watchLiveList<GalleryFeed>(
      [&db, &schoolId] {
        // The true asks for descending order, which puts the newest photo first.
        return db.collection(schoolDocumentPath(schoolId) + QStringLiteral("/gallery"))
            .orderBy(QStringLiteral("createdAt"), true);
      },
      [](const cloud::QuerySnapshot& snap, GalleryFeed& feed) {
        for (const cloud::DocumentSnapshot& doc : snap.docs()) {
          GalleryPhoto photo = GalleryPhoto::fromFirestore(doc.id(), doc.data());
          // The url decides whether a photo counts at all; a missing caption, album or date does
          // not drop it.
          if (!photo.url.isEmpty()) feed.photos << std::move(photo);
        }
      });
}

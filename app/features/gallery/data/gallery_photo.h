#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"
#include "kit/stream.h"

#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// One photo of a school's gallery ("schools/{schoolId}/gallery"), written only by the server's gallery
// functions.
struct GalleryPhoto {
  QString id;
  QString url;
  QString caption;
  QString album;
  std::optional<kit::LocalDateTime> createdAt;

  // dd/MM/yyyy of createdAt; "" without one.
  QString dateText() const;

  // Texts of another kind read as empty, a createdAt that is no timestamp as none.
  static GalleryPhoto fromFirestore(const QString& id, const cloud::Map& data);
};

// One delivery of the live gallery, or the listener's error (then the list is empty).
struct GalleryFeed {
  QList<GalleryPhoto> photos;
  std::optional<QString> error;
};

// The school's photos, newest first, at every change; photos without a url are left out. An empty
// school id gives one empty list. The query is watched only while the stream has listeners.
kit::BroadcastStream<GalleryFeed> watchGallery(cloud::Firestore& db, const QString& schoolId);

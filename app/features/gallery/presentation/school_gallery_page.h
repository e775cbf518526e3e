#pragma once

#include "features/gallery/data/gallery_photo.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class AppDialog;
class CommonPrimaryButton;
class QStackedWidget;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The photo gallery of one school at "/school_gallery", with albums: every signed-in role looks, the
// school's managers (principal, teacher, teacher administrator, super and NGO administrators) add,
// caption and delete photos through the server's gallery functions. The photos follow the school's
// collection live; a change shows once the list brings it.
class SchoolGalleryPage : public QWidget {
  Q_OBJECT
 public:
  explicit SchoolGalleryPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The picture the gallery uploads: a picture wider than 1,280 pixels scaled to that width, encoded as
  // JPEG of quality 72 in standard Base64. Throws std::runtime_error "Bad image" for a file that is no
  // picture. Safe on a worker.
  static QString encodePicture(const QString& path);

  bool canManage() const { return m_canManage; }
  bool isBusy() const { return m_busy; }
  const QString& schoolId() const { return m_schoolId; }
  const QList<GalleryPhoto>& photos() const { return m_photos; }
  const std::optional<QString>& selectedAlbum() const { return m_album; }
  // The count strip as shown ("12 / 50 photos").
  QString stripText() const;

  // Runs the steps of adding a photo; the picker, the details dialog and the upload each await.
  void addPhoto();
  // The full view of `photo`, open until it is closed.
  AppDialog* openFull(const GalleryPhoto& photo);
  // The details dialog with `album` and `caption`: both texts trimmed, or none when cancelled.
  static QCoro::Task<std::optional<std::pair<QString, QString>>> promptMeta(QWidget* context, QString album,
                                                                            QString caption);
  void editMeta(const GalleryPhoto& photo);
  void deletePhoto(const GalleryPhoto& photo);

 private:
  static QCoro::Task<> _addPhoto(QPointer<SchoolGalleryPage> self);
  static QCoro::Task<> _editMeta(QPointer<SchoolGalleryPage> self, GalleryPhoto photo);
  static QCoro::Task<> _delete(QPointer<SchoolGalleryPage> self, GalleryPhoto photo);
  void _show(const GalleryFeed& feed);
  void _render();
  void _setBusy(bool busy);
  QWidget* _tile(const GalleryPhoto& photo);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  bool m_canManage = false;
  bool m_busy = false;
  bool m_loaded = false;
  std::optional<QString> m_error;
  QList<GalleryPhoto> m_photos;
  std::optional<QString> m_album;
  kit::BroadcastStream<GalleryFeed> m_stream;
  kit::Subscription m_subscription;
  QStackedWidget* m_views = nullptr;
  QWidget* m_loading = nullptr;
  QWidget* m_failed = nullptr;
  QWidget* m_empty = nullptr;
  QWidget* m_body = nullptr;
  QVBoxLayout* m_bodyLayout = nullptr;
  CommonPrimaryButton* m_add = nullptr;
};

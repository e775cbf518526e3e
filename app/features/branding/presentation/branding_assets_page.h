#pragma once

#include "core/l10n/bi_text.h"
#include "features/branding/data/branding_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}

class AppPageScaffold;
class AppText;
class CircularProgress;
class IconButton;
class QLabel;
class TextArea;

// One image slot of the branding page: its key, its English title and its label in the other line.
struct BrandingSlot {
  QString key;
  QString title;
  QString hindi;
  QString field() const { return key + QStringLiteral("Url"); }
};

// The slots in the page's order; built once, on first use.
const QList<BrandingSlot>& brandingSlots();

// One slot of the page: a rounded 64 by 64 preview (a ring while it uploads, the image, a broken image
// when it cannot be loaded, or an empty image), the English title, whether it is uploaded, and the
// button that picks a new image. A tap anywhere on the tile does what the button does.
class BrandingAssetTile : public QWidget {
  Q_OBJECT
 public:
  BrandingAssetTile(kit::ProviderContainer& container, BrandingSlot slot, std::function<void()> onPick,
                    QWidget* parent = nullptr);

  // The slot's address ("" for none) and whether its upload runs.
  void present(const QString& url, bool uploading);
  const BrandingSlot& slot() const { return m_slot; }
  QString url() const { return m_url; }
  bool isUploading() const { return m_uploading; }
  bool showsImage() const { return !m_image.isNull(); }
  bool showsBrokenImage() const { return m_broken; }
  QString subtitleText() const;
  IconButton* pickButton() const { return m_pick; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Preview;
  void _refresh();
  static QCoro::Task<> _fetch(QPointer<BrandingAssetTile> tile, kit::ProviderContainer* container, QString url);

  kit::ProviderContainer& m_container;
  BrandingSlot m_slot;
  std::function<void()> m_onPick;
  QString m_url;
  bool m_uploading = false;
  QImage m_image;
  bool m_broken = false;
  Preview* m_preview = nullptr;
  CircularProgress* m_ring = nullptr;
  AppText* m_subtitle = nullptr;
  IconButton* m_pick = nullptr;
  QWidget* m_buttonHolder = nullptr;
};

// The branding of one owner ("schools/<id>" or "ngos/<id>"): its images as the branding document
// names them, each replaced through the server, and the president's message. The uploads running, the
// message editor and whether it was filled from the document last as long as the page, also when it
// is given another owner.
class BrandingAssetsPage : public QWidget {
  Q_OBJECT
 public:
  BrandingAssetsPage(kit::ProviderContainer& container, QString ownerPath, BiText title, QWidget* parent = nullptr);
  ~BrandingAssetsPage() override;

  // Follows another owner's document; the editor keeps its text.
  void setOwner(QString ownerPath, BiText title);
  QString ownerPath() const { return m_ownerPath; }
  bool isUploading(const QString& key) const { return m_uploading.contains(key); }
  bool isLoaded() const { return m_loaded; }
  TextArea* messageEditor() const { return m_message; }
  BrandingAssetTile* tile(const QString& key) const;
  const cloud::Map& fields() const { return m_fields; }

  // "image/png" for a name ending in ".png" (any case), else "image/jpeg".
  static QString contentTypeFor(const QString& fileName);

  // Pick and upload: the picked file's bytes, unscaled, sent as the slot's image.
  static QCoro::Task<> pickAndUpload(QPointer<BrandingAssetsPage> page, QString key);
  static QCoro::Task<> uploadFile(QPointer<BrandingAssetsPage> page, QString key, QString filePath);
  // "Save Message".
  static QCoro::Task<> saveMessage(QPointer<BrandingAssetsPage> page);

 private:
  void _follow();
  void _take(const BrandingAssetsFeed& feed);
  void _render();
  void _setUploading(const QString& key, bool running);

  kit::ProviderContainer& m_container;
  QString m_ownerPath;
  BiText m_title;
  cloud::Map m_fields;
  QSet<QString> m_uploading;
  bool m_loaded = false;
  std::optional<kit::BroadcastStream<BrandingAssetsFeed>> m_stream;
  kit::Subscription m_watch;
  QList<BrandingAssetTile*> m_tiles;
  TextArea* m_message = nullptr;
  AppPageScaffold* m_frame = nullptr;
};

#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class AppChip;
class AppText;
class ProfileAvatar;
class ProfileStatCard;
class QAbstractButton;
class QLabel;

namespace kit {
class ProviderContainer;
}

// The screen of "/profile": who the signed-in user is (photo, name, e-mail, role and school) and three
// figures of study on this device. The photo is kept as Base64 text in the user's own "users" document.
class ProfilePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kPhotoField = "photoData";
  // The largest photo file stored, in bytes before Base64 (409,600 characters after it).
  static constexpr qsizetype kMaxPhotoBytes = 307200;
  // What the picked image is brought down to before it is stored.
  static constexpr int kMaxPhotoSide = 512;
  static constexpr int kPhotoQuality = 75;

  // Reads its services from the application's provider container.
  explicit ProfilePage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~ProfilePage() override;

  // (chapters done, quizzes) from the local boxes; 0 for a box that cannot be read.
  static std::pair<int, int> _localStats();
  // The picked file as it is stored: scaled to fit 512 by 512 when larger and encoded as JPEG at
  // quality 75; none when the file cannot be read or is no image. Runs on a worker.
  static std::optional<QByteArray> preparePhoto(const QString& path);

  std::optional<QString> photoData() const { return m_photoData; }
  bool isBusy() const { return m_busy; }
  // The three figures as shown: minutes watched, chapters done, quizzes.
  QStringList shownFigures() const;

  // The camera button: pick an image, bring it down to size and store it.
  void _pickPhoto();
  // Stores the bytes of a photo file for the signed-in user (the last steps of _pickPhoto).
  void storePhoto(QByteArray bytes);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _build();
  void _refreshUser();
  void _refreshFigures();
  void _setBusy(bool busy);
  void _setPhotoData(std::optional<QString> data);
  void _message(const QString& text);
  static QCoro::Task<> _loadPhoto(QPointer<ProfilePage> page);
  static QCoro::Task<> _prepareAndStore(QPointer<ProfilePage> page, QString path);
  static QCoro::Task<> _store(QPointer<ProfilePage> page, QByteArray bytes);

  kit::ProviderContainer& m_container;
  std::optional<QString> m_photoData;
  bool m_busy = false;

  ProfileAvatar* m_avatar = nullptr;
  QAbstractButton* m_camera = nullptr;
  AppText* m_name = nullptr;
  AppText* m_email = nullptr;
  AppChip* m_roleChip = nullptr;
  ProfileStatCard* m_minutes = nullptr;
  ProfileStatCard* m_chapters = nullptr;
  ProfileStatCard* m_quizzes = nullptr;
};

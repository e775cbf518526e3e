#pragma once

#include "kit/date_time.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ActionButton;
class AppText;
class PageColumn;
class QLineEdit;
class TextField;
enum class UiDisplayMode;

namespace kit {
class ProviderContainer;
}

// The screen of "/settings": language and logout for everyone; display mode, the AI key and the cloud
// sync for staff; information about the program at the end. It stores nothing itself: every choice is
// written by the part that owns it.
class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kVersion = "v3.0.4";

  // Reads its services from the application's provider container.
  explicit SettingsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~SettingsPage() override;

  // "Last sync: 5/3/2026 9:07", or the not-yet text when there was none.
  static QString lastSyncText(const std::optional<kit::LocalDateTime>& lastSync);

  // Staff: a signed-in user who is not a student, public user or parent (isStaffSession).
  bool isStaff() const;
  // The titles of the sections shown, top to bottom, in the current language.
  QStringList sectionTitles() const;
  bool isLoadingKey() const { return m_loadingKey; }
  bool isSaved() const { return m_saved; }
  QLineEdit* keyField() const;

  void chooseLanguage(const QString& languageCode);
  void chooseDisplayMode(UiDisplayMode mode);
  void saveApiKey();
  // A sync run for the effective school; its message in a snack bar, green on success, else orange.
  void syncNow();
  void logout();

 private:
  void _rebuild();
  QWidget* _languageSection();
  QWidget* _displaySection();
  QWidget* _aiSection();
  QWidget* _securitySection();
  QWidget* _syncSection();
  QWidget* _aboutSection();
  void _refreshScale();
  static QCoro::Task<> _loadKey(QPointer<SettingsPage> page);
  static QCoro::Task<> _setMode(QPointer<SettingsPage> page, UiDisplayMode mode);
  static QCoro::Task<> _saveKey(QPointer<SettingsPage> page, QString key);
  static QCoro::Task<> _sync(QPointer<SettingsPage> page);

  kit::ProviderContainer& m_container;
  PageColumn* m_column = nullptr;
  QPointer<QWidget> m_content;
  // The key field lives as long as the page; rebuilt sections take it over.
  TextField* m_keyField = nullptr;
  QPointer<AppText> m_lastSyncLine;
  bool m_saved = false;
  bool m_loadingKey = true;
};

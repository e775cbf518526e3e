#pragma once

#include <QWidget>

class AppButton;
class AppText;

namespace kit {
class ProviderContainer;
}

// The strip above every page while the local database file cannot be read: where the file lies, that
// nothing was deleted, and what to do. It takes no space otherwise.
class LocalDatabaseBanner : public QWidget {
  Q_OBJECT
 public:
  // `container` holds the database status and the router; it must outlive the banner.
  explicit LocalDatabaseBanner(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The strip's message in the current language; empty while the file is readable.
  QString text() const;
  AppButton* openButton() const { return m_open; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _refresh();
  void _syncVisibility();

  kit::ProviderContainer& m_container;
  bool m_shown = false;
  AppText* m_text;
  AppButton* m_open;
};

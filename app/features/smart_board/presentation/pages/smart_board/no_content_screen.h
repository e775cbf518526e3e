#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}
class AppText;

// What the teaching area shows with nothing to teach: lessons from the public web site (the AI teacher,
// videos, e-books), and the way to a content folder (choose one, or scan again).
class NoContentScreen : public QWidget {
  Q_OBJECT
 public:
  NoContentScreen(kit::ProviderContainer& container, std::optional<QString> errorMessage,
                  std::function<void()> rescan, QWidget* parent = nullptr);

  // The public site's address with "?app=1" before `route` ("#/guruji").
  QString portalAddress(const QString& route) const;
  // The scan's error text as shown; empty when there is none.
  QString errorText() const;

  void openAiTeacher();
  void openVideos();
  void openEbooks();
  void chooseFolder();
  void scanAgain();

 private:
  static QCoro::Task<> _pickFolder(QPointer<NoContentScreen> screen);

  kit::ProviderContainer& m_container;
  std::function<void()> m_rescan;
  AppText* m_error = nullptr;
};

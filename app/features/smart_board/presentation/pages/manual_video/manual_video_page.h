#pragma once

#include "features/content/domain/chapter_content.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppBarTextButton;
class AppButton;
class OfflineVideoPlayer;
class QStackedLayout;

// Plays any video file the teacher picks from the device in the offline chapter video player, at
// once. The picker opens by itself after the page's first frame; cancelling it keeps the page on its
// invitation to choose a file.
class ManualVideoPage : public QWidget {
  Q_OBJECT
 public:
  explicit ManualVideoPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The one-file chapter a chosen file is played as. Its subject follows the interface language, so
  // the player keeps its resume point under resumeKeyFor instead of the chapter's id.
  static ChapterContent asChapter(const QString& path);
  // "PC/" + the file's full path: one resume point per file, whatever the language.
  static QString resumeKeyFor(const QString& path);

  std::optional<QString> file() const { return m_file; }
  bool isPicking() const { return m_picking; }
  // Null while no file was chosen.
  OfflineVideoPlayer* player() const;
  // The invitation shown without a file.
  QWidget* chooseScreen() const { return m_chooseScreen; }

  // Asks for one video file; nothing while a dialog is already open.
  void pick();

 private:
  void _setPicking(bool on);
  void _play(const QString& path);

  kit::ProviderContainer& m_container;
  std::optional<QString> m_file;
  bool m_picking = false;
  QStackedLayout* m_stack = nullptr;
  QWidget* m_chooseScreen = nullptr;
  AppButton* m_chooseButton = nullptr;
  AppBarTextButton* m_openAction = nullptr;
  QPointer<OfflineVideoPlayer> m_player;
};

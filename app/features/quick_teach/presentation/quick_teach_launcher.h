#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/quick_teach/domain/quick_teach_picker.h"

#include <QFrame>
#include <QList>

namespace kit {
class ProviderContainer;
}
class QVBoxLayout;

// A card that starts a lesson in three taps (class, subject, chapter) over the chapters on the content
// drive ("e-Book") or those known only from saved online links ("Online"); with neither it offers the
// online AI teacher and a scan of a newly attached drive. The chapter opens on the smart board and its
// lesson starts by itself.
class QuickTeachLauncher : public QFrame {
  Q_OBJECT
 public:
  explicit QuickTeachLauncher(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isOnlineMode() const { return m_online; }
  // What the card shows now.
  quick_teach::SourceChoice sourceChoice() const { return m_choice; }
  quick_teach::Picker picker() const { return m_picker; }

  // The actions of the card's chips and cards, as a tap runs them.
  void setOnlineMode(bool online);
  void selectClass(const QString& className);
  void selectSubject(const QString& subject);
  void openChapter(const ChapterContent& chapter);
  void openAiTeacher();
  void startScan();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _render();
  QWidget* _header();
  QWidget* _emptyState();
  QWidget* _pickerRows();

  kit::ProviderContainer& m_container;
  bool m_online = false;
  bool m_firstFrameDone = false;
  quick_teach::SourceChoice m_choice;
  quick_teach::Picker m_picker;
  QWidget* m_content = nullptr;
  QVBoxLayout* m_layout = nullptr;
};

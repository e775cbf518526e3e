#pragma once

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppIconView;
class AppText;
class AppButton;
class QMouseEvent;

// The lesson being taught now, for the dashboards: class, subject and chapter with its mode, and one
// tap to continue it on the smart board; "No class running right now" while none is recorded.
class CurrentLessonCard : public QWidget {
  Q_OBJECT
 public:
  explicit CurrentLessonCard(kit::ProviderContainer& container, QWidget* parent = nullptr);

  bool isIdle() const { return m_idle; }
  // The lines shown: "NOW TEACHING", the lesson and its mode (the idle text alone when idle).
  QStringList lines() const;
  // Opens the smart board over the current page; nothing while idle.
  void open();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void _apply();

  kit::ProviderContainer& m_container;
  AppIconView* m_icon = nullptr;
  AppText* m_heading = nullptr;
  AppText* m_lesson = nullptr;
  AppText* m_mode = nullptr;
  AppButton* m_continue = nullptr;
  bool m_idle = true;
};

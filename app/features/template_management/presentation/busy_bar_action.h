#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"

#include <QWidget>

#include <functional>

class AppBarIconButton;
class CircularProgress;

// An app-bar icon action whose work takes a while: while busy a small progress circle stands in its
// place and the action cannot be started again.
class BusyBarAction : public QWidget {
  Q_OBJECT
 public:
  BusyBarAction(AppIcon icon, std::function<void()> run, BiText tooltip, const QString& name,
                QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return m_busy; }
  AppBarIconButton* button() const { return m_button; }
  CircularProgress* spinner() const { return m_spinner; }

 private:
  std::function<void()> m_run;
  AppBarIconButton* m_button = nullptr;
  QWidget* m_spinnerBox = nullptr;
  CircularProgress* m_spinner = nullptr;
  bool m_busy = false;
};

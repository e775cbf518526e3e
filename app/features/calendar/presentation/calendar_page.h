#pragma once

#include "core/notifications/calendar_event.h"
#include "kit/date_time.h"

#include <QPointer>
#include <QWidget>

class AppDialog;
class AppText;
class CalendarNotifier;
class IconButton;
class PageColumn;
class QWidget;
namespace kit {
class ProviderContainer;
}

// The school calendar: a month with its events, the events of the next 14 days, and (for staff) an add
// action that opens the add dialog. The shown month starts at the current one each time the page opens.
class CalendarPage : public QWidget {
  Q_OBJECT
 public:
  explicit CalendarPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The first day of the month shown.
  kit::LocalDateTime shownMonth() const { return m_month; }
  // "Mar 2026": the month bar's text.
  QString monthLabel() const;
  void showPreviousMonth();
  void showNextMonth();

  // The app bar's add action, or null for anyone but staff.
  QWidget* addAction() const { return m_addAction; }
  // Opens the add dialog (what the add action does) and returns it; it closes itself.
  AppDialog* openAddDialog();

  PageColumn* body() const { return m_column; }

 private:
  void _render();
  QWidget* _monthBar();
  QWidget* _eventTile(const CalendarEvent& event, bool reminderMark) const;

  kit::ProviderContainer& m_container;
  CalendarNotifier& m_notifier;
  kit::LocalDateTime m_month;
  PageColumn* m_column = nullptr;
  QWidget* m_addAction = nullptr;
};

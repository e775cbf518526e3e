#pragma once

#include <QPointer>
#include <QWidget>

class AppBarTextButton;
class AttendanceNotifier;
class CommonPrimaryButton;
class Notice;
class PageColumn;
class SelectBox;
namespace kit {
class ProviderContainer;
}

// Today's attendance of one class: the class picker, the day's counts, and the roster with a button per
// mark for each student until the day is submitted. Everything it shows lives in the attendance
// providers; the sample roster is shown under a notice, with nothing to submit.
class AttendancePage : public QWidget {
  Q_OBJECT
 public:
  explicit AttendancePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // What "Submit Attendance" does; a failure shows its message in red.
  void submit();
  // Chooses the class, as the picker does.
  void chooseClass(const QString& className);

  SelectBox* classPicker() const { return m_picker; }
  AppBarTextButton* allPresentAction() const { return m_allPresent; }
  CommonPrimaryButton* submitButton() const { return m_submit; }
  Notice* demoNotice() const { return m_demoNotice; }

 private:
  void _render();
  AttendanceNotifier& _notifier() const;

  kit::ProviderContainer& m_container;
  PageColumn* m_column = nullptr;
  Notice* m_demoNotice = nullptr;
  SelectBox* m_picker = nullptr;
  QWidget* m_summary = nullptr;
  QWidget* m_roster = nullptr;
  AppBarTextButton* m_allPresent = nullptr;
  CommonPrimaryButton* m_submit = nullptr;
};

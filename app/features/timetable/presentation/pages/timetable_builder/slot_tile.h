#pragma once

#include "features/timetable/domain/period.h"
#include "features/timetable/domain/slot_draft.h"

#include <QAbstractButton>

#include <functional>

class AppText;
class IconButton;

// What a slot tile can be asked to do; none of them while the day is read-only.
struct SlotTileActions {
  std::function<void()> edit;
  std::function<void()> editDuration;
  std::function<void()> remove;
};

// One slot of the day being built: a drag handle, the slot's label over its clock times, length and
// (for a lesson) its teacher, tinted in the slot's colour, with the quick duration and delete buttons.
// A tap edits it.
class SlotTile : public QAbstractButton {
  Q_OBJECT
 public:
  SlotTile(const SlotDraft& slot, const Period& period, SlotTileActions actions, QWidget* parent = nullptr);

  QString titleText() const;
  QString subtitleText() const;
  QColor accent() const { return m_accent; }
  QWidget* dragHandle() const { return m_handle; }
  IconButton* durationButton() const { return m_duration; }
  IconButton* removeButton() const { return m_remove; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_accent;
  QWidget* m_handle = nullptr;
  AppText* m_title = nullptr;
  AppText* m_subtitle = nullptr;
  IconButton* m_duration = nullptr;
  IconButton* m_remove = nullptr;
};

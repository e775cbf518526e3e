#pragma once

#include "features/homework/domain/homework_item.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppBarIconButton;
namespace kit {
class ProviderContainer;
}

// The homework of the chapter selected on the board: eight tasks from fixed templates, grouped by
// level, ticked off by the class. The last generated set stays in the "settings" box (read by the sync
// run and the parent home as well) until the next generation.
class HomeworkPage : public QWidget {
  Q_OBJECT
 public:
  explicit HomeworkPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QList<HomeworkItem>& items() const { return m_items; }
  bool generating() const { return m_generating; }
  // Builds a new set for the selected chapter and stores it in place of the old one, showing the waiting
  // view meanwhile; without a chapter, or while a set is being made, nothing happens. A failed store keeps
  // the set shown before and says so.
  void generate();
  // Flips one task's done mark and stores the whole set again (a failed store keeps the mark as it was).
  void toggle(int index);

 private:
  void _refresh();
  QWidget* _emptyPanel(bool chapterSelected);
  QWidget* _waitingPanel();
  QWidget* _list();
  bool _store(const QList<HomeworkItem>& items);

  kit::ProviderContainer& m_container;
  QList<HomeworkItem> m_items;
  bool m_generating = false;
  QWidget* m_area = nullptr;
  AppBarIconButton* m_renew = nullptr;
};

#pragma once

#include "features/smart_board/presentation/pages/smart_board/control_panel/register_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class ChapterRegisterGrid;
class ChoiceChip;
class QVBoxLayout;

// The class register inside the board: which chapters of a class and subject have been taught, any of
// them started with one tap; also the content folder, changed or rescanned. Made afresh each time the
// register is shown, so every opening starts at the first class and subject.
class InlineRegisterPanel : public QWidget {
  Q_OBJECT
 public:
  explicit InlineRegisterPanel(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const RegisterView& view() const { return m_view; }
  std::optional<QString> classChoice() const { return m_class; }
  std::optional<QString> subjectChoice() const { return m_subject; }
  // What the register shows now; empty or null when it shows none.
  QList<ChoiceChip*> classChips() const { return m_classChips; }
  QList<ChoiceChip*> subjectChips() const { return m_subjectChips; }
  ChapterRegisterGrid* grid() const { return m_grid; }
  bool showsNoContent() const { return m_noContent; }
  QString pathText() const { return m_pathText; }

  // The folder buttons' action: the picker, and with a folder chosen the register opens it afresh.
  QCoro::Task<> changeFolder();
  // A tap on the register's chapter at `index`.
  void startChapter(int index);

 private:
  void _rebuild();
  QWidget* _folderBar(QWidget* parent);
  QWidget* _noContentView(QWidget* parent);
  QWidget* _registerBody(QWidget* parent);
  static QCoro::Task<> _changeFolder(QPointer<InlineRegisterPanel> panel);

  kit::ProviderContainer& m_container;
  QVBoxLayout* m_layout = nullptr;
  QPointer<QWidget> m_content;
  std::optional<QString> m_class;
  std::optional<QString> m_subject;
  RegisterView m_view;
  QList<ChoiceChip*> m_classChips;
  QList<ChoiceChip*> m_subjectChips;
  ChapterRegisterGrid* m_grid = nullptr;
  bool m_noContent = false;
  QString m_pathText;
};

#pragma once

#include "features/smart_board/domain/content_kind.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_model.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ChapterSelector;
class ChoiceChip;
class InlineRegisterPanel;
class PickHint;
class QScrollArea;
class QVBoxLayout;

// True from a mode switch of the control panel until the teacher next picks a class, a subject or a
// chapter there; meanwhile the panel neither takes the class and subject from the chapter being taught
// nor shows that chapter as chosen.
inline const kit::Provider<kit::Notifier<bool>> sbAwaitingFreshPickProvider{
    QStringLiteral("sbAwaitingFreshPickProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<bool>>(false); }};

// The teacher's column of the smart board: the mode, class, subject and chapter choice over the
// classroom cards, or the class register in their place while the board's register switch is on. Each
// chapter taken up while it stands (from the choice or the register) is recorded as the lesson being
// taught, with the mode stored at that moment.
class ControlPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ControlPanel(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The mode buttons' action: the stored mode, no class or subject, and a fresh pick awaited; the
  // chapter being taught stays.
  static void switchModeAskFresh(kit::ProviderContainer& container, ContentKind kind);

  const ControlPanelView& view() const { return m_view; }
  // What the choice shows now; empty or null when it shows none.
  QList<ChoiceChip*> modeButtons() const { return m_modeButtons; }
  QList<ChoiceChip*> classChips() const { return m_classChips; }
  QList<ChoiceChip*> subjectChips() const { return m_subjectChips; }
  PickHint* pickHint() const { return m_hint; }
  ChapterSelector* chapterSelector() const { return m_selector; }
  InlineRegisterPanel* registerPanel() const;
  // The scrolling column of choice and cards (hidden while the register shows).
  QScrollArea* column() const { return m_scroll; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ControlPanelInputs _inputs() const;
  void _rebuildChoice();
  void _showRegister();
  void _recordLesson();
  void _chooseChapter(const ChapterContent& chapter);

  kit::ProviderContainer& m_container;
  QScrollArea* m_scroll = nullptr;
  QVBoxLayout* m_columnLayout = nullptr;
  QPointer<QWidget> m_choice;
  ControlPanelView m_view;
  QList<ChoiceChip*> m_modeButtons;
  QList<ChoiceChip*> m_classChips;
  QList<ChoiceChip*> m_subjectChips;
  PickHint* m_hint = nullptr;
  ChapterSelector* m_selector = nullptr;
  QPointer<InlineRegisterPanel> m_register;
};

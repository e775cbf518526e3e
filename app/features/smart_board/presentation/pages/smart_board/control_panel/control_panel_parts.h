#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"
#include "features/content/domain/chapter_content.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace kit {
class ProviderContainer;
}
class AppText;
class ChoiceChip;
class QVBoxLayout;
class SelectBox;
struct RegisterView;

enum class PanelChoiceShape { modeButton, chip };

// A choice of the control panel: a mode button (wide, the row's equal share, its icon over the label)
// or a chip (as wide as its label). Selected, its tint is stronger, its label bold and a check mark
// follows the label. A tap runs its action whether it was selected or not.
ChoiceChip* panelChoice(AppIcon icon, BiText label, bool selected, QRgb color, std::function<void()> action,
                        PanelChoiceShape shape = PanelChoiceShape::modeButton);

// A framed line with a touch icon telling the teacher what to pick next.
class PickHint : public QWidget {
  Q_OBJECT
 public:
  explicit PickHint(BiText text, QWidget* parent = nullptr);
  QString text() const;

 private:
  AppText* m_text = nullptr;
};

// A drop-down over chapters, each read "class › subject › chapter"; "Select Chapter" while nothing is
// chosen. Choosing an item runs the action with that chapter.
class ChapterSelector : public QWidget {
  Q_OBJECT
 public:
  ChapterSelector(QList<ChapterContent> chapters, const std::optional<ChapterContent>& current,
                  std::function<void(const ChapterContent&)> onChoose, QWidget* parent = nullptr);

  QStringList itemTexts() const;
  // The chapter shown as chosen, or none.
  std::optional<ChapterContent> current() const;
  QString placeholderText() const;
  // As if the teacher chose the item at `index`; false when there is none.
  bool choose(int index);
  SelectBox* selectBox() const { return m_box; }

 private:
  QList<ChapterContent> m_chapters;
  std::function<void(const ChapterContent&)> m_onChoose;
  SelectBox* m_box = nullptr;
};

// A row of chips in a wrap.
QWidget* chipWrap(const QList<ChoiceChip*>& chips, QWidget* parent = nullptr);

// A register's picker: a label in a fixed column and a wrap of chips, one per value (its "_" shown as
// blanks), the current one selected; a tap on any chip picks its value. The chips made are appended to
// `chips`.
QWidget* registerPickerRow(const BiText& label, AppIcon icon, const QStringList& values,
                           const std::optional<QString>& current, const std::function<void(const QString&)>& onPick,
                           QList<ChoiceChip*>& chips);

// Both pickers of a register over `view` (the subject row only when the class has subjects), added to
// `column`: a class tap chooses that class with no subject (its first is taken next), a subject tap that
// subject of the shown class. The chips made are appended to the two lists.
void addRegisterPickers(QVBoxLayout* column, const QStringList& classes, const RegisterView& view,
                        const std::function<void(QString className, std::optional<QString> subject)>& choose,
                        QList<ChoiceChip*>& classChips, QList<ChoiceChip*>& subjectChips);

// A register's content-folder bar: the folder icon, the scanned path on one line, `changeButton` and a
// refresh button ("Rescan") that runs `rescan`.
QWidget* registerFolderBar(const QString& path, QWidget* changeButton, std::function<void()> rescan);

// A register's stand-in while nothing is scanned: a folder icon, `message` and "Choose Folder", which
// runs `choose`.
QWidget* registerNoContentView(const BiText& message, std::function<void()> choose);

// A register's folder change: the content folder picker (the chosen folder becomes the content root and
// is scanned); true when a folder was chosen and `context` is still shown, after the snack bar "Content
// folder set ✓" over it.
QCoro::Task<bool> changeRegisterFolder(kit::ProviderContainer& container, QPointer<QWidget> context);

// Calls `changed` whenever a chapter's taught mark changes in the "settings" box (or the box is
// cleared), for as long as `context` lives: a register turns a tile green that was marked elsewhere.
void watchTaughtMarks(QObject* context, std::function<void()> changed);

// A scanned path on one line, cut with an ellipsis when the bar is too narrow for it; whole in the tooltip.
class RegisterPathLine : public QWidget {
  Q_OBJECT
 public:
  RegisterPathLine(QString path, QWidget* parent = nullptr);
  QString path() const { return m_path; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_path;
};

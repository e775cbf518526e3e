#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/smart_board/domain/content_kind.h"
#include "features/smart_board/domain/teaching_case.h"
#include "features/smart_board/presentation/pages/smart_board/lesson_mode_switch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the control panel shows of the teacher's choice, worked out from the state holders alone so
// that every rule of it can be checked without a screen.

// Whether a chapter has its lesson pack beside the PDF (replaceable in tests).
using HasLessonPack = std::function<bool(const ChapterContent& chapter)>;
bool hasLessonPackNow(const ChapterContent& chapter);

// The three chapter lists of the panel: offline = scanned chapters with video parts, e-book = scanned
// chapters without them whose notes PDF exists and that have a lesson pack, online = the link-only
// chapters as given. Scan order is kept; the disk is asked on every call.
LessonLists panelModeLists(const QList<ChapterContent>& scanned, const QList<ChapterContent>& linkOnly,
                           const FileExists& exists = fileExistsNow,
                           const HasLessonPack& hasPack = hasLessonPackNow);

// The mode the panel shows for the stored one: an offline board without offline chapters shows the
// e-book when it has e-book chapters, and the other way round; the online mode is never swapped.
ContentKind shownContentKind(ContentKind stored, const LessonLists& lists);
const QList<ChapterContent>& chaptersOfKind(const LessonLists& lists, ContentKind kind);

// The distinct classes of `chapters` by the number in their name (99 without one), equal numbers in
// text order.
QStringList panelClassOrder(const QList<ChapterContent>& chapters);

struct ControlPanelInputs {
  LessonLists lists{};
  ContentKind stored = ContentKind::ebook;
  bool awaitingFreshPick = false;
  std::optional<QString> chosenClass{};
  std::optional<QString> chosenSubject{};
  std::optional<ChapterContent> taught{};  // the chapter being taught
};

// What follows the chips.
enum class PanelFollowUp { nothing, chooseClass, chooseSubject, chapterSelector };

struct ControlPanelView {
  bool showsModeRow = false;  // at least one list has chapters
  ContentKind shown = ContentKind::ebook;
  QStringList classChips{};  // empty when the mode list has no class
  std::optional<QString> classInForce{};
  QStringList subjectChips{};
  std::optional<QString> subjectInForce{};
  PanelFollowUp followUp = PanelFollowUp::nothing;
  QList<ChapterContent> chapterChoices{};
  std::optional<ChapterContent> selectorValue{};  // one of the choices, or none
};

ControlPanelView controlPanelView(const ControlPanelInputs& in);

// The texts of the panel's chips and items: every "_" of a class or chapter name as a blank.
QString panelBlankUnderscores(QString text);
// "Class 8 › Science › Ch 2".
QString chapterSelectorText(const ChapterContent& chapter);

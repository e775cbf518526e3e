/*
 * Turns the scanned chapters, the stored mode and the teacher's picks into one view of the panel,
 * without touching a widget. The lists are split by kind first; controlPanelView then narrows from
 * the mode to its list, class, subject and chapters, and each step reads the result of the one
 * before, so their order matters. An explicit pick goes before the chapter being taught, which
 * fills in a class or subject only where none was picked. Nothing is kept between calls.
 */
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_model.h"

#include "features/online_class/data/online_chapters_from_links.h"

#include <QSet>

#include <algorithm>

bool hasLessonPackNow(const ChapterContent& chapter) {
  return chapter.hasAiPack();
}

LessonLists panelModeLists(const QList<ChapterContent>& scanned, const QList<ChapterContent>& linkOnly,
                           const FileExists& exists, const HasLessonPack& hasPack) {
  LessonLists lists;
  lists.video = videoChapters(scanned);
  for (const ChapterContent& chapter : ebookChapters(scanned, exists)) {
    if (hasPack(chapter)) lists.ebook.append(chapter);
  }
  lists.online = linkOnly;
  return lists;
}

// With both lists empty the stored kind stays, so the swap never leads from one empty list to
// another.
ContentKind shownContentKind(ContentKind stored, const LessonLists& lists) {
  if (stored == ContentKind::video && lists.video.isEmpty() && !lists.ebook.isEmpty()) return ContentKind::ebook;
  if (stored == ContentKind::ebook && lists.ebook.isEmpty() && !lists.video.isEmpty()) return ContentKind::video;
  return stored;
}

// Returns a reference into `lists`, which must outlive its use.
const QList<ChapterContent>& chaptersOfKind(const LessonLists& lists, ContentKind kind) {
  switch (kind) {
    case ContentKind::video: return lists.video;
    case ContentKind::online: return lists.online;
    case ContentKind::ebook: break;
  }
  return lists.ebook;
}

QStringList panelClassOrder(const QList<ChapterContent>& chapters) {
  QStringList classes;
  QSet<QString> seen;
  for (const ChapterContent& chapter : chapters) {
    if (seen.contains(chapter.className)) continue;
    seen.insert(chapter.className);
    classes.append(chapter.className);
  }
  // Plain text order would put "Class 10" before "Class 9"; comparing 9 with 10 puts them right.
  // The names are distinct here, so the tie-break by text makes the result independent of the scan
  // order.
  std::sort(classes.begin(), classes.end(), [](const QString& a, const QString& b) {
    const qint64 na = onlineChapterNo(a);
    const qint64 nb = onlineChapterNo(b);
    return na != nb ? na < nb : a < b;
  });
  return classes;
}

ControlPanelView controlPanelView(const ControlPanelInputs& in) {
  ControlPanelView view;
  view.showsModeRow = !in.lists.video.isEmpty() || !in.lists.online.isEmpty() || !in.lists.ebook.isEmpty();
  view.shown = shownContentKind(in.stored, in.lists);
  const QList<ChapterContent>& list = chaptersOfKind(in.lists, view.shown);
  // The mode row is decided already, so it can still be shown above an empty mode; the chips stay
  // empty and the follow-up stays at nothing.
  if (list.isEmpty()) return view;

  // One class is offered as a chip too, so that "Choose a class first" always has an answer.
  view.classChips = panelClassOrder(list);
  // A taught chapter counts only if the shown list holds it: one found only in the online list
  // gives no class while the e-book list is shown.
  const bool taughtHere =
      !in.awaitingFreshPick && in.taught && std::any_of(list.begin(), list.end(), [&](const ChapterContent& c) {
        return c.id() == in.taught->id();
      });
  view.classInForce = in.chosenClass ? in.chosenClass
                      : taughtHere   ? std::optional<QString>(in.taught->className)
                                     : std::nullopt;
  QList<ChapterContent> ofClass;
  if (view.classInForce) {
    for (const ChapterContent& chapter : list) {
      if (chapter.className == *view.classInForce) ofClass.append(chapter);
    }
  }
  for (const ChapterContent& chapter : ofClass) {
    if (!view.subjectChips.contains(chapter.subject)) view.subjectChips.append(chapter.subject);
  }
  std::sort(view.subjectChips.begin(), view.subjectChips.end());
  // The chapter being taught gives its subject only to its own class: another class would show its
  // subject with no chip for it and an empty selector.
  const bool taughtInClass = taughtHere && view.classInForce == in.taught->className;
  view.subjectInForce = in.chosenSubject ? in.chosenSubject
                        : taughtInClass  ? std::optional<QString>(in.taught->subject)
                                         : std::nullopt;
  for (const ChapterContent& chapter : ofClass) {
    if (view.subjectInForce && chapter.subject == *view.subjectInForce) view.chapterChoices.append(chapter);
  }

  if (!view.classInForce) {
    view.followUp = PanelFollowUp::chooseClass;
  } else if (!view.subjectInForce) {
    view.followUp = PanelFollowUp::chooseSubject;
  } else {
    view.followUp = PanelFollowUp::chapterSelector;
    // While a fresh pick is awaited the selector stays empty, even if the taught chapter is among
    // the choices.
    if (!in.awaitingFreshPick && in.taught) {
      for (const ChapterContent& chapter : view.chapterChoices) {
        if (chapter.id() == in.taught->id()) view.selectorValue = chapter;
      }
    }
  }
  return view;
}

QString panelBlankUnderscores(QString text) {
  return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString chapterSelectorText(const ChapterContent& chapter) {
  const QString sep = QStringLiteral(" \u203A ");
  return panelBlankUnderscores(chapter.className) + sep + chapter.subject + sep +
         panelBlankUnderscores(chapter.chapterName);
}

/*
 * Works out what a class register shows from plain chapter lists, without widgets or shared state.
 * registerView() narrows all chapters to one class and then to one subject, takes the first entry
 * of a sorted list where no choice is given, and flags each such fallback so that the caller can
 * store it. registerEntry() then turns a single chapter into a tile.
 */
#include "features/smart_board/presentation/pages/smart_board/control_panel/register_model.h"

#include "core/theme/app_icon.h"

#include <QSet>

#include <algorithm>

QStringList registerClasses(const QList<ChapterContent>& chapters) {
  QStringList classes;
  for (const ChapterContent& chapter : chapters) {
    if (!classes.contains(chapter.className)) classes.append(chapter.className);
  }
  std::sort(classes.begin(), classes.end());
  return classes;
}

// Takes the first run of ASCII digits only: "Ch_007_Part2" gives "7". A run of zeros keeps its
// last one, so "00" gives "0". Digits of other scripts count as ordinary characters.
QString registerNumberLabel(const QString& chapterName) {
  int start = 0;
  while (start < chapterName.size() && !(chapterName[start] >= u'0' && chapterName[start] <= u'9')) ++start;
  if (start == chapterName.size()) return QStringLiteral("•");
  int end = start;
  while (end < chapterName.size() && chapterName[end] >= u'0' && chapterName[end] <= u'9') ++end;
  // Written back without leading zeros, however long the run is.
  QString digits = chapterName.mid(start, end - start);
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  return digits;
}

ChapterRegisterEntry registerEntry(const ChapterContent& chapter, bool taught, const FileExists& exists) {
  ChapterRegisterEntry entry;
  entry.label = registerNumberLabel(chapter.chapterName);
  entry.title = QString(chapter.chapterName).replace(QLatin1Char('_'), QLatin1Char(' '));
  entry.taught = taught;
  // A single video leaves the entry's default icon, even when the chapter has notes as well. The
  // notes file is looked for only when there are no videos, which spares the check for the other
  // chapters.
  if (chapter.videoParts.size() >= 2) {
    entry.icon = AppIcons::videoLibrary;
  } else if (chapter.videoParts.isEmpty() && hasNotesPdf(chapter, exists)) {
    entry.icon = AppIcons::pictureAsPdf;
  }
  return entry;
}

RegisterView registerView(const QStringList& classes, const QList<ChapterContent>& all,
                          const std::optional<QString>& classChoice, const std::optional<QString>& subjectChoice,
                          const std::function<QList<ChapterContent>(const QList<ChapterContent>&)>& order) {
  RegisterView view;
  if (classChoice) {
    view.className = *classChoice;
  } else if (!classes.isEmpty()) {
    view.className = classes.first();
    view.defaultedClass = true;
  }
  QList<ChapterContent> ofClass;
  for (const ChapterContent& chapter : all) {
    if (chapter.className == view.className) ofClass.append(chapter);
  }
  for (const ChapterContent& chapter : ofClass) {
    if (!view.subjects.contains(chapter.subject)) view.subjects.append(chapter.subject);
  }
  std::sort(view.subjects.begin(), view.subjects.end());
  // A given subject is taken as it is, without a check against the class's subjects. If the class
  // has others but not this one, `order` receives an empty list.
  if (subjectChoice) {
    view.subject = subjectChoice;
  } else if (!view.subjects.isEmpty()) {
    view.subject = view.subjects.first();
    view.defaultedSubject = true;
  }
  if (view.subject && !view.subjects.isEmpty()) {
    QList<ChapterContent> ofSubject;
    for (const ChapterContent& chapter : ofClass) {
      if (chapter.subject == *view.subject) ofSubject.append(chapter);
    }
    view.chapters = order(ofSubject);
  }
  return view;
}

#pragma once

#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One saved link to an online lesson video: a part of a chapter.
struct OnlineClassLink {
  QString chapterId;
  int part = 1;
  QString url;
};

// The links to online lesson videos, one "settings" entry per chapter part under
// "onlineLink::" + chapter id + "::p" + part number, mirrored to "online_class_links.json" in the
// content root. Every instance works on the same entries and the same file, so parts of the program
// may make their own. Without the "settings" box every operation does nothing.
class OnlineClassLinkService {
 public:
  static constexpr const char* kPrefix = "onlineLink::";
  static constexpr const char* kFileName = "online_class_links.json";
  static constexpr int kMaxPart = 30;

  // The content roots the link file is looked for in, in order; the content scanner's by default.
  using RootsSource = std::function<QStringList()>;
  explicit OnlineClassLinkService(RootsSource roots = {});

  // The trimmed link of that part; none when it is missing, not a text, or blank.
  std::optional<QString> getLink(const QString& chapterId, int part) const;
  // The links of parts 1 to 30 in part order, parts without one skipped (positions are not parts).
  QStringList linksForChapter(const QString& chapterId) const;
  // Stores the trimmed link; a blank one removes the entry. Then starts an export.
  void setLink(const QString& chapterId, int part, const QString& link);
  // Removes the entry, then starts an export.
  void delete_(const QString& chapterId, int part);
  // Every stored link, by chapter id in plain text order and then by part; empty without the box.
  QList<OnlineClassLink> all() const;

  // The link file: in the first content root that holds one, else in the first root; none without a root.
  std::optional<QString> linksFile() const;
  // Writes the whole set to the link file. Exports of every instance run one after another, each
  // reading the set when its turn comes, so the file ends up holding the set after the last change.
  QCoro::Task<> exportToFolder() const;
  // Adds the file's links the box does not hold yet, once per program run (a second call, also
  // after a failed first one, does nothing).
  QCoro::Task<> importFromFolderIfNeeded() const;

  // Forgets that the import ran (tests of the one-time import).
  static void resetImportMarkerForTests();

 private:
  static QString _key(const QString& chapterId, int part);
  void _startExport();

  RootsSource m_roots;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<OnlineClassLinkService> onlineClassLinkServiceProvider;

// Starts the one-time import of the link file on an instance of its own, not awaited.
void startOnlineClassLinkImport();

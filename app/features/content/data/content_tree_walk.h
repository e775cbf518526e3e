#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The walk of content folders: plain functions over texts, free of any state, so that they run on a
// worker thread with copies of their inputs. Paths are joined and split with `separator` only.
//
// A record (one per chapter) is a map with "className", "subject", "chapterName", "chapterPath",
// "videoParts" (list of paths), and "pdf", "transcript", "summary" and "questions" (the raw text of
// questions.json), each a text or an invalid QVariant when absent; and "questionsJson", that text decoded
// (plain maps and lists) when it is JSON, absent otherwise.
namespace content_walk {

// Every root in order; a chapter folder (or PDF) reached through two roots is kept once, from the
// first. A chapter folder, or a subject folder of an e-book class, that cannot be listed ends the whole
// walk with a std::runtime_error; folders above them that cannot be listed only drop what lies below.
QVariantList scanRoots(const QStringList& roots, const QString& separator);

// One root's Class / Subject / Chapter folders, in scan order (not yet de-duplicated).
QVariantList scanTree(const QString& root, const QString& separator);

// Natural order of two paths by their last components: < 0, 0 or > 0. The first number of each name
// (its extension left out) decides when both have one and they differ; otherwise the names compared
// without case.
int natCompare(const QString& a, const QString& b, const QString& separator);

// The folder exists and one of its sub-folders is named like a class folder ("Class 8", "class_9",
// "Class-10"): a folder that holds the content. False when it cannot be listed (logged).
bool hasClassFolders(const QString& path);

// The text after the last separator.
QString nameOf(const QString& path, const QString& separator);
// nameOf without its last extension (a leading dot is no extension).
QString baseNameNoExt(const QString& path, const QString& separator);

}  // namespace content_walk

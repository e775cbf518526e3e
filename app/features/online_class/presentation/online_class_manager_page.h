#pragma once

#include "features/online_class/data/online_class_link_service.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppText;
class FullscreenYoutube;
class PageColumn;
class QVBoxLayout;
class SelectBox;
class TextField;

// The saved links in the manager's list: grouped by the class (the chapter id's text before its first
// "/"), the groups by the class's number (99 without one) and then by text, each group in the order
// of the store's listing.
struct OnlineLinkGroup {
  QString className;
  QList<OnlineClassLink> links;
};
QList<OnlineLinkGroup> groupOnlineLinksByClass(const QList<OnlineClassLink>& links);

// Where a teacher saves, checks and removes the online video link of every chapter part: class,
// subject, chapter and part are chosen, the link is pasted and saved; below, every saved link grouped
// by class, each with a play button that opens the link player and a delete button.
class OnlineClassManagerPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kChapters = 30;
  static constexpr int kParts = 30;
  explicit OnlineClassManagerPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // "Class 11 (Science)/Physics/Chapter 4"; none until a class and a subject are chosen.
  std::optional<QString> chapterId() const;
  int chapterNumber() const { return m_chapter; }
  int partNumber() const { return m_part; }

  SelectBox* classBox() const { return m_classBox; }
  SelectBox* subjectBox() const { return m_subjectBox; }
  SelectBox* chapterBox() const { return m_chapterBox; }
  SelectBox* partBox() const { return m_partBox; }
  TextField* linkField() const { return m_linkField; }
  QString headingText() const;
  // The class headers and the rows' titles and subtitles, as shown.
  QStringList groupTitles() const;
  QStringList rowTitles() const;
  QStringList rowLinks() const;
  // The link player opened last, while it is open.
  FullscreenYoutube* linkPlayer() const;

  void save();
  // What a row's buttons do.
  void playRow(int row);
  void deleteRow(int row);

 private:
  void _onClass(const QString& label);
  void _onSubject(const QString& label);
  void _onChapter(const QString& value);
  void _onPart(const QString& value);
  void _loadExistingLink();
  void _rebuildSaved();
  QWidget* _groupCard(const OnlineLinkGroup& group);

  kit::ProviderContainer& m_container;
  std::optional<QString> m_class;
  std::optional<QString> m_subject;
  int m_chapter = 1;
  int m_part = 1;
  QList<OnlineClassLink> m_rows;  // in the order shown

  PageColumn* m_column = nullptr;
  SelectBox* m_classBox = nullptr;
  SelectBox* m_subjectBox = nullptr;
  SelectBox* m_chapterBox = nullptr;
  SelectBox* m_partBox = nullptr;
  TextField* m_linkField = nullptr;
  AppText* m_heading = nullptr;
  QWidget* m_saved = nullptr;
  QVBoxLayout* m_savedLayout = nullptr;
  QPointer<FullscreenYoutube> m_player;
};

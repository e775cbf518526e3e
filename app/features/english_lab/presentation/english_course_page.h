#pragma once

#include "features/english_lab/data/english_progress_service.h"
#include "features/english_lab/domain/english_course.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppListTile;
class BrandSection;
class PageColumn;
namespace kit {
class AppRouter;
class ProviderContainer;
}  // namespace kit

// The English course: the streak and level cards over the six levels with their lessons. Nothing is
// locked; every lesson opens its player whatever level is stored. Everything shown is read from the
// progress again whenever the page comes back on top (a lesson played, a test taken).
class EnglishCoursePage : public QWidget {
  Q_OBJECT
 public:
  explicit EnglishCoursePage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Reads the progress again and rebuilds the cards and sections.
  void rebuild();

  AppListTile* streakCard() const { return m_streakCard; }
  AppListTile* levelCard() const { return m_levelCard; }
  // The level sections in order 0 to 5.
  const QList<BrandSection*>& levelSections() const { return m_sections; }
  AppListTile* lessonRow(int levelNumber, int lessonPosition) const;
  // The done/total text beside a level's progress bar ("2/5").
  QString progressText(int levelNumber) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  BrandSection* _levelSection(const EnglishCourseLevel& level, std::optional<EnglishStudentLevel> stored);
  void _openLesson(int levelNumber, int lessonPosition);
  void _onStackChanged();

  kit::ProviderContainer& m_container;
  EnglishProgressService m_progress;
  PageColumn* m_column = nullptr;
  AppListTile* m_streakCard = nullptr;
  AppListTile* m_levelCard = nullptr;
  QList<BrandSection*> m_sections;
  QPointer<kit::AppRouter> m_router;
};

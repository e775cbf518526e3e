#pragma once

#include "core/l10n/bi_text.h"
#include "features/student/data/student_progress_service.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class AppBottomSheet;
class AppText;
class BrandStatTile;
class ProgressLine;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The dashboard of the student and the signed-in public user: a greeting, today's goal, the progress
// figures of this device, the AI teacher, the quick lesson launcher, the study, practice and board-exam
// tiles, and the thought of the day. The figures are read as the page opens (counting today in the
// streak) and again on Refresh and after a new goal. Only the student or public user signed in keeps
// progress here: for anybody else the page shows the figures as stored and writes nothing.
class StudentDashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit StudentDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const StudentProgress& progress() const { return m_progress; }
  // "Hello, <first name>! 👋" in the language shown.
  QString greeting() const;
  // The goal card's lines and the figures' values as shown.
  QStringList goalTexts() const;
  QStringList figureValues() const;
  // Whether the signed-in user is the student or public user whose progress this device keeps.
  bool keepsProgress() const { return m_keeps; }

  // Reads the figures again (without counting today once more) and shows them.
  void reload();
  // The goal picker: 1, 2, 3 or 5 chapters a day; a choice is stored and the figures read again.
  AppBottomSheet* pickGoal();
  // The first word of the trimmed name ("" for none).
  static QString firstName(const QString& name);

 private:
  void _render();
  void _openRoute(const QString& route);
  void _openWeb(const QString& fragment, const BiText& title);

  StudentProgress _read(bool touch) const;

  kit::ProviderContainer& m_container;
  bool m_keeps = false;
  StudentProgress m_progress;
  QWidget* m_goalCard = nullptr;
  QVBoxLayout* m_goalLayout = nullptr;
  QList<BrandStatTile*> m_figures;
};

#pragma once

#include "features/content/domain/chapter_content.h"

#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppChip;
class AppText;
class ProgressLine;

// The row above a player: back and home, the chapter's subject and class badges over its name (or
// "SCANNING..." and "Select a Chapter" with none), and with a chapter the taught share of its class and
// subject.
class ChapterHeader : public QWidget {
  Q_OBJECT
 public:
  // `taughtShare`: of the scanned chapters of the chapter's class and subject, the part marked taught
  // (0 to 1).
  ChapterHeader(kit::ProviderContainer& container, std::optional<ChapterContent> chapter, qreal taughtShare,
                QWidget* parent = nullptr);

  QString title() const;
  QStringList badges() const;
  // "25%"; empty without a chapter.
  QString shareText() const;
  // Follows a taught mark without building the header again (nothing without a chapter).
  void setTaughtShare(qreal taughtShare);

 private:
  void _back();
  void _home();

  kit::ProviderContainer& m_container;
  AppText* m_title = nullptr;
  QList<AppChip*> m_badges;
  AppText* m_share = nullptr;
  ProgressLine* m_shareBar = nullptr;
};

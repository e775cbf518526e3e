#pragma once

#include "core/english_level/english_level_service.h"

#include <QWidget>

class PageColumn;
namespace kit {
class ProviderContainer;
}

// How English is taught: the school's level, and a row per class of the school whose drop-down sets
// that class's own level (with a reset to the school's while it has one). Every choice is stored at
// once and the page is drawn again.
class EnglishLevelSettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit EnglishLevelSettingsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The classes the page lists now, in their order.
  QStringList classes() const;
  PageColumn* body() const { return m_column; }

  // What the page's controls do.
  void chooseDefault(EnglishLevel level);
  void chooseForClass(const QString& className, EnglishLevel level);
  void resetClass(const QString& className);

 private:
  void _render();
  QWidget* _schoolCard();
  QWidget* _classCard();
  QWidget* _classRow(const QString& className);
  void _run(const std::function<void()>& change);

  kit::ProviderContainer& m_container;
  EnglishLevelService m_service;
  PageColumn* m_column = nullptr;
};

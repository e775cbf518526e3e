#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppText;
class FoldingCard;
class QCheckBox;

// The "Matrix" tab: one folding card per module with a tick per action, to see how many keys a
// selection holds, and the number of keys the signed-in user holds. It stores nothing. The ticks live
// in the screen's `selection` (key to ticked), so they outlast the tab.
class GranularMatrixTab : public QWidget {
  Q_OBJECT
 public:
  GranularMatrixTab(kit::ProviderContainer& container, QHash<QString, bool>* selection,
                    QWidget* parent = nullptr);

  QList<FoldingCard*> moduleCards() const { return m_cards; }
  // The tick of a permission key, or null.
  QCheckBox* checkOf(const QString& key) const { return m_checks.value(key); }
  int checkCount() const { return static_cast<int>(m_checks.size()); }
  // As a tap on "Save Selection": the snack bar with the count of ticked keys.
  void saveSelection();
  QString effectiveLine() const;

 private:
  void _showEffective();

  kit::ProviderContainer& m_container;
  QHash<QString, bool>* m_selection;
  QList<FoldingCard*> m_cards;
  QHash<QString, QCheckBox*> m_checks;
  AppText* m_effective = nullptr;
};

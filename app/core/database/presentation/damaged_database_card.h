#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AppButton;
class Notice;

namespace kit {
class ProviderContainer;
}

// The offline page's card for an unreadable local database file: why it could not be read, and the
// one repair that loses nothing, moving the file aside (after a confirmation) and starting empty.
// Hidden while the file is readable, except to tell where a file it moved now lies.
class DamagedDatabaseCard : public QWidget {
  Q_OBJECT
 public:
  explicit DamagedDatabaseCard(kit::ProviderContainer& container, QWidget* parent = nullptr);

  AppButton* moveButton() const { return m_move; }
  Notice* notice() const { return m_notice; }
  bool isMoving() const { return m_moving; }

  // The button: asks first, then moves the file aside.
  void moveAside();

 private:
  void _refresh();
  static QCoro::Task<> _moveAside(QPointer<DamagedDatabaseCard> card, kit::ProviderContainer* container);

  kit::ProviderContainer& m_container;
  bool m_moving = false;
  Notice* m_notice;
  AppButton* m_move;
};

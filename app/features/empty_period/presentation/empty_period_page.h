#pragma once

#include "features/empty_period/domain/empty_period_session.h"

#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}

// An empty period on the board: a grid of six learning sessions; an open session shows its five
// suggested activities beside the AI teacher's chat, which the screen switches to free learning (and
// leaves so). Stores nothing.
class EmptyPeriodPage : public QWidget {
  Q_OBJECT
 public:
  explicit EmptyPeriodPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  std::optional<EmptyPeriodSession> openSession() const { return m_open; }
  void open(EmptyPeriodSession session);
  // Back to the grid.
  void closeSession();

 private:
  void _refresh();
  QWidget* _grid();
  QWidget* _session(const EmptyPeriodSessionInfo& info);

  kit::ProviderContainer& m_container;
  std::optional<EmptyPeriodSession> m_open;
  QWidget* m_area = nullptr;
  QWidget* m_sessionsAction = nullptr;  // the button; its holder is what the frame shows
};

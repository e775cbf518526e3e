#pragma once

#include "features/ai_teacher/domain/ai_teacher_state.h"

#include <QWidget>

#include <memory>

class AITeacherNotifier;
class QScrollArea;
class QVBoxLayout;
class TextField;

namespace kit {
class ProviderContainer;
}

// The AI teacher's chat card: the conversation of `aiTeacherProvider`, a typed or spoken question,
// the mode and detail switches, the answer times and where the last answer came from. Every place that
// shows one shows the same chat. It binds to the notifier after its first frame when none exists yet,
// so that opening the speech plugins never delays the screen it is on.
class AITeacherPanel : public QWidget {
  Q_OBJECT
 public:
  // Takes nothing of the chat: everything comes from the container's notifier.
  explicit AITeacherPanel(kit::ProviderContainer& container, QWidget* parent = nullptr);
  ~AITeacherPanel() override;

  // The typed question: sent when it is not blank and no answer is being prepared.
  void submit();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  AITeacherNotifier& _notifier();
  void _bind();
  void _render();
  void _renderHeader(const AITeacherState& state);
  // The header's switches beside its titles when the panel is wide enough, else under them.
  void _fitHeader();
  void _renderMessages(const AITeacherState& state);
  void _scrollToEnd();
  void _followEnd(int maximum);

  struct Parts;
  kit::ProviderContainer& m_container;
  AITeacherNotifier* m_notifier = nullptr;
  std::unique_ptr<Parts> m_parts;
};

#pragma once

#include "features/chapter_player/runtime/state/runtime_state.h"

#include <QStringList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class QLabel;

// Live figures of the runtime over the PDF, for whoever tunes a package: ten lines in English, and an
// eleventh while the status is an error. It follows the whole runtime state and reads the resident
// memory each time it is rebuilt.
class RuntimeDebugPanel : public QWidget {
  Q_OBJECT
 public:
  explicit RuntimeDebugPanel(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // The frame rate of the PDF area, clamped to 0..120; the panel is rebuilt.
  void setFrameRate(double fps);
  double frameRate() const { return m_fps; }
  // The lines as shown, "Label: value".
  QStringList lines() const;
  static QStringList linesFor(const SmartBoardRuntimeState& state, double fps, qint64 residentBytes);
  // The value of the "Highlight" line.
  static QString highlightText(const HighlightFrame& frame);

  void rebuild();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kit::ProviderContainer& m_container;
  QList<QLabel*> m_labels;
  QLabel* m_errorLine = nullptr;
  double m_fps = 0;
};

#pragma once

#include <QWidget>

namespace kit {
class ProviderContainer;
}

// The app bar's online/offline pill, following `container`'s reachability stream: no value yet or a
// failing stream reads as online. Compact shows the icon alone. It has no action.
class ConnectivityDot : public QWidget {
  Q_OBJECT
 public:
  explicit ConnectivityDot(kit::ProviderContainer& container, bool compact = false, QWidget* parent = nullptr);

  void setCompact(bool compact);
  bool isCompact() const { return m_compact; }
  bool isOnline() const { return m_online; }
  // The label shown beside the icon (empty when compact).
  QString label() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _read();
  void _applyTexts();

  kit::ProviderContainer& m_container;
  bool m_compact;
  bool m_online = true;
};

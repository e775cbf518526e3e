#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace kit {
class ProviderContainer;
}

// Shows its child, or, while the offered update is mandatory, a full-page notice in its place whose only
// action is the download. There is no way past the notice inside the program.
class ForceUpdateGate : public QWidget {
  Q_OBJECT
 public:
  // `container` holds the update offer and the plugins; it must outlive the gate. The gate owns `child`.
  explicit ForceUpdateGate(kit::ProviderContainer& container, QWidget* child = nullptr,
                           QWidget* parent = nullptr);

  // Replaces the protected page; the previous one is deleted.
  void setChild(QWidget* child);
  QWidget* child() const { return m_child; }

  bool isForced() const { return m_screen != nullptr; }
  // The forced-update notice while it shows, else null.
  QWidget* forcedScreen() const { return m_screen; }

 private:
  void _refresh();

  kit::ProviderContainer& m_container;
  QStackedLayout* m_stack;
  QPointer<QWidget> m_child;
  QPointer<QWidget> m_screen;
};

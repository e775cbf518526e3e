#include "engine/view.h"

#include <QVBoxLayout>

namespace engine {

View::View(QSize size, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  resize(size);
}

void View::setRootWidget(QWidget* root) {
  if (m_root == root) return;
  // The old root may be the sender of the call that replaces it.
  if (m_root) m_root->deleteLater();
  m_root = root;
  if (root) {
    layout()->addWidget(root);
    root->show();
  }
}

}  // namespace engine

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_view.cpp"

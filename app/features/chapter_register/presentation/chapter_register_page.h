#pragma once

#include <QWidget>

namespace kit {
class ProviderContainer;
}
class VideoRegisterTab;

// "/chapter_register": the class register in the common page frame.
class ChapterRegisterPage : public QWidget {
  Q_OBJECT
 public:
  explicit ChapterRegisterPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  VideoRegisterTab* tab() const { return m_tab; }

 private:
  VideoRegisterTab* m_tab = nullptr;
};

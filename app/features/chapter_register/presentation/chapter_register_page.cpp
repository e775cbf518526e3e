/*
 * Wraps the register tab in the common page frame.
 */
#include "features/chapter_register/presentation/chapter_register_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "features/chapter_register/presentation/video_register_tab.h"
#include "kit/provider.h"


ChapterRegisterPage::ChapterRegisterPage(kit::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chapterRegisterPage"));
  // The tab is made without a parent because the frame takes it as its body; m_tab keeps it for
  // tab().
  m_tab = new VideoRegisterTab(container);
  AppPageScaffold::fill(this, container, BiText("Class Register", "कक्षा रजिस्टर"), m_tab);
}

#pragma once

#include "features/content/domain/chapter_content.h"
#include "features/learning/domain/notebook_content.h"

#include <QWidget>

#include <functional>
#include <optional>

class CommonPrimaryButton;

// The notebook page the pupils copy after the chapter's video: a header, three cards (the definition, a
// short question, an important question), a reminder, and the button that starts the quiz. It reads no
// provider: the classroom hands it the page, the chapter and what the button does.
class NotebookModeWidget : public QWidget {
  Q_OBJECT
 public:
  NotebookModeWidget(NotebookContent content, std::optional<ChapterContent> chapter,
                     std::function<void()> onConfirm, QWidget* parent = nullptr);

  // The header's second line: the chapter's path, or the line shown without a chapter.
  QString headerPath() const;
  CommonPrimaryButton* confirmButton() const { return m_confirm; }

 private:
  QWidget* _header(const std::optional<ChapterContent>& chapter);

  QString m_path;
  CommonPrimaryButton* m_confirm = nullptr;
};

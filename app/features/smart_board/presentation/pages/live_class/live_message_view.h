#pragma once

#include "core/l10n/bi_text.h"
#include "core/theme/app_icon.h"

#include <QWidget>

class AppText;

// A large icon with a title and a text under it, centred: what the live class shows when there is no
// lesson to play, and the quick test's score.
class LiveMessageView : public QWidget {
  Q_OBJECT
 public:
  LiveMessageView(AppIcon icon, BiText title, BiText text, QWidget* parent = nullptr);

  QString titleText() const;
  QString messageText() const;
  void setMessage(BiText text);

 private:
  AppText* m_title = nullptr;
  AppText* m_text = nullptr;
};

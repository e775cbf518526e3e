#pragma once

#include "shared/widgets/app_text.h"

#include <optional>

// What a notice tells: information, a success, a warning or an error.
enum class NoticeTone { info, success, warning, error };

struct NoticeOptions {
  NoticeTone tone = NoticeTone::info;
  // Solid in the tone's colour with white text (over a busy or dark background), else a pale tint.
  bool filled = false;
  QString name = {};
};

// A message box on a page: a rounded box in its tone around a plain text. Hidden while it has no
// message.
class Notice : public AppText {
  Q_OBJECT
 public:
  explicit Notice(NoticeOptions options = {}, QWidget* parent = nullptr);

  // Shows `message`, or hides the notice when there is none.
  void setMessage(std::optional<BiText> message);
  bool hasMessage() const { return m_hasMessage; }
  void setTone(NoticeTone tone);
  NoticeTone tone() const { return m_options.tone; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _fill() const;

  NoticeOptions m_options;
  bool m_hasMessage = false;
};

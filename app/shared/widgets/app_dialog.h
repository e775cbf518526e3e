#pragma once

#include "core/l10n/bi_text.h"
#include "shared/widgets/clock_ticker.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPushButton>

#include <optional>

class AppText;

// How an answer button of a dialog looks: a flat text button, or filled in the brand, success or
// danger colour.
enum class DialogTone { text, primary, success, danger };

struct AppDialogButton {
  BiText label;
  DialogTone tone = DialogTone::text;
  QString name = {};
  // Whether the answer closes the dialog. An answer that keeps it open only emits answered(), so the
  // caller can check the content and close it with done() or reject() when it is right.
  bool closes = true;
};

struct AppDialogOptions {
  BiText title;
  BiText body = {};
  // Shown above the title (a symbol of what the dialog is about). The dialog owns it.
  QWidget* header = nullptr;
  // Shown between body and buttons (fields, a list). The dialog owns it.
  QWidget* content = nullptr;

  // Left to right; the rightmost is the main answer.
  QList<AppDialogButton> buttons = {};
  // Names the dialog (`name`Dialog), its title (`name`Title) and body (`name`Text).
  QString name = {};
  int minWidth = 320;
};

// A painted dialog button (tone colours, rounded); a QPushButton so keyboards and tests treat it as one.
class AppDialogButtonWidget : public QPushButton {
  Q_OBJECT
 public:
  AppDialogButtonWidget(BiText label, DialogTone tone, QWidget* parent = nullptr);
  DialogTone tone() const { return m_tone; }
  // A spinner in place of the label while the answer is being carried out.
  void setLoading(bool loading);
  bool isLoading() const { return m_loading; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BiText m_label;
  DialogTone m_tone;
  bool m_loading = false;
  ClockTicker m_spin;
};

// A modal dialog of the look system: title, body text, an optional content widget and answer buttons;
// its texts follow the language switch. Every answer emits answered(index); an answer that closes ends
// the dialog, and answer() then gives its index (kNoAnswer after Escape or closing the window).
class AppDialog : public QDialog {
  Q_OBJECT
 public:
  using Options = AppDialogOptions;
  static constexpr int kNoAnswer = -1;

  explicit AppDialog(Options options, QWidget* parent = nullptr);

  // Opens a dialog over `context`'s window without blocking; it deletes itself when closed.
  static AppDialog* open(QWidget* context, Options options);
  // Opens the dialog and waits for it to close: the index of the closing answer, or none when it was
  // dismissed (or went away with its window).
  static QCoro::Task<std::optional<int>> ask(QWidget* context, Options options);

  QWidget* content() const { return m_options.content; }
  AppText* titleText() const { return m_title; }
  AppText* bodyText() const { return m_body; }
  AppDialogButtonWidget* button(int index) const;
  // The index of the answer that closed the dialog, or kNoAnswer.
  int answer() const { return m_answer; }
  // Shows why an answer could not be carried out in `line` (one of its content's texts), "Error: …",
  // and fits the dialog to it; the dialog stays open with what was typed.
  void showFailure(AppText* line, const QString& error);

 signals:
  void answered(int index);

 private:
  void _answer(int index);

  Options m_options;
  AppText* m_title = nullptr;
  AppText* m_body = nullptr;
  QList<AppDialogButtonWidget*> m_buttons;
  int m_answer = kNoAnswer;
};

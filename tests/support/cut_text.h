#pragma once

// Finds text a screen shows cut off: a label narrower than a word of its text (or, unwrapped, than its
// text), a wrapped label lower than its lines, and any widget named in `sized` that is smaller than it
// asks to be (for painted labels). App tests only.
#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <initializer_list>

namespace lumora::test {

inline QString describeWidget(const QWidget* w) {
  return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName();
}

// One line per cut text under `root` (only what is shown there), empty when every text fits.
inline QStringList cutTexts(const QWidget* root, std::initializer_list<const char*> sized = {}) {
  QStringList cut;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
    const QFontMetricsF metrics(label->font());
    const qreal room = label->contentsRect().width() - 2 * label->margin() - label->indent() + 0.5;
    const QString text = label->text();
    if (label->wordWrap()) {
      for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room) {
          cut << describeWidget(label) + QStringLiteral(": word \"") + word +
                     QStringLiteral("\" is wider than ") + QString::number(room);
          break;
        }
      }
      if (label->height() < label->heightForWidth(label->width()))
        cut << describeWidget(label) + QStringLiteral(": \"") + text + QStringLiteral("\" needs ") +
                   QString::number(label->heightForWidth(label->width())) + QStringLiteral(" px, has ") +
                   QString::number(label->height());
    } else {
      for (const QString& line : text.split(u'\n')) {
        if (metrics.horizontalAdvance(line) > room)
          cut << describeWidget(label) + QStringLiteral(": \"") + line + QStringLiteral("\" is wider than ") +
                     QString::number(room);
      }
      if (label->height() + 0.5 < metrics.height() * text.count(u'\n') + metrics.height() - 1)
        cut << describeWidget(label) + QStringLiteral(": \"") + text +
                   QStringLiteral("\" is lower than its lines");
    }
  }
  for (const char* name : sized) {
    for (const QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name))) {
      if (!w->isVisibleTo(root)) continue;
      const QSize wanted = w->sizeHint();
      if (w->width() < wanted.width() || w->height() < wanted.height())
        cut << describeWidget(w) + QStringLiteral(": ") + QString::number(w->width()) + u'x' +
                   QString::number(w->height()) + QStringLiteral(" < ") + QString::number(wanted.width()) +
                   u'x' + QString::number(wanted.height());
    }
  }
  return cut;
}

// cutTexts once the layout has settled: buttons ease to a new width after a change of language or
// display mode, and on a busy machine that can outlast the test's pause. A text cut only for a while
// is given up to two seconds more; one that stays cut is reported.
inline QStringList settledCutTexts(const QWidget* root, std::initializer_list<const char*> sized = {}) {
  QStringList cut = cutTexts(root, sized);
  for (int waited = 0; !cut.isEmpty() && waited < 2000; waited += 100) {
    QTest::qWait(100);
    cut = cutTexts(root, sized);
  }
  return cut;
}

}  // namespace lumora::test

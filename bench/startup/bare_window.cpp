// The yardstick of the program's start-up: a bare Qt window of the main window's place and size that
// paints the start-up gradient and nothing else. Built with BARE_WINDOW_LINK_HEAVY it also links the
// browser engine and the PDF library without using them, to show what loading them alone costs.
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#if defined(BARE_WINDOW_LINK_HEAVY)
#include <QPdfDocument>
#include <QWebEngineView>
#endif

namespace {

class GradientWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient g(rect().topLeft(), rect().bottomLeft());
    g.setColorAt(0.0, QColor::fromRgba(0xFF0D47A1));
    g.setColorAt(0.5, QColor::fromRgba(0xFF1565C0));
    g.setColorAt(1.0, QColor::fromRgba(0xFF1976D2));
    painter.fillRect(rect(), g);
  }
};

}  // namespace

int main(int argc, char** argv) {
#if defined(BARE_WINDOW_LINK_HEAVY)
  // A use the compiler cannot drop (no run has a negative count), so both libraries load with the program.
  if (argc < 0) {
    QWebEngineView view;
    QPdfDocument document;
  }
#endif
  QApplication application(argc, argv);
  GradientWindow window;
  window.setWindowTitle(QStringLiteral("Lumora"));
  window.setGeometry(10, 10, 1280, 720);
  window.show();
  return QApplication::exec();
}

// The baseline of the start-up benchmark: a Qt Widgets program that paints
// one window and says so on its first paint. With "--text" it also draws one
// line of text, which shows what the font set-up alone costs.
#include "first_paint.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Window : public QWidget {
public:
    explicit Window(bool drawsText) : _drawsText(drawsText) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_drawsText) {
            QPainter painter(this);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Sign in"));
        }
        _firstPaint.painted();
    }

private:
    bool _drawsText;
    FirstPaint _firstPaint;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window window(app.arguments().contains(QStringLiteral("--text")));
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}

// The baseline of the start-up benchmark: a Qt Widgets program that paints
// one window and says so on its first paint.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (_painted)
            return;
        _painted = true;
        std::fprintf(stderr, "started\n");
        std::fflush(stderr);
    }

private:
    bool _painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}

// For reference in the start-up benchmark: the least a program must do to
// show the sign-in screen with this stack, and nothing of the screen itself.
// It loads the libraries the application needs before its first screen
// (Qt Widgets and Network, QCoro, Boost.JSON), asks the server for the
// translations and reads the answer before showing anything, as the
// application does, then draws one line in each of the five font faces of the
// sign-in screen and one icon from the icon font.
#include "first_paint.h"

#include <QApplication>
#include <QCoroNetworkReply>
#include <QGlyphRun>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRawFont>
#include <QWidget>

#include <boost/json/parse.hpp>

#include <initializer_list>
#include <memory>

namespace {

struct Face {
    const char *family;
    QFont::Weight weight;
    int pixelSize;
};

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int y = 40;
        for (const Face &face : {Face{"Manrope", QFont::Normal, 14}, Face{"Manrope", QFont::Medium, 16},
                                 Face{"Manrope", QFont::DemiBold, 14}, Face{"Manrope", QFont::Bold, 28},
                                 Face{"Noto Serif Display", QFont::Normal, 32}}) {
            QFont font(QString::fromLatin1(face.family));
            font.setWeight(face.weight);
            font.setPixelSize(face.pixelSize);
            painter.setFont(font);
            painter.drawText(40, y += 48, QStringLiteral("Sign in to your account"));
        }
        const QRawFont icons(QStringLiteral(MATERIAL_ICONS_FONT), 24);
        QGlyphRun icon;
        icon.setRawFont(icons);
        icon.setGlyphIndexes(icons.glyphIndexesForString(QString(QChar(0xe8f4))));
        icon.setPositions({QPointF(0, 0)});
        painter.drawGlyphRun(QPointF(40, y + 48), icon);
        _firstPaint.painted();
    }

private:
    FirstPaint _firstPaint;
};

QCoro::Task<> showAfterTranslations(QNetworkAccessManager &network, Window &window)
{
    const std::unique_ptr<QNetworkReply> reply(
        network.get(QNetworkRequest(QUrl(QStringLiteral(DEFAULT_SERVER "api/translations/en")))));
    co_await reply.get();
    boost::system::error_code error;
    const QByteArray body = reply->readAll();
    (void)boost::json::parse(std::string_view(body.constData(), std::size_t(body.size())), error);
    window.setWindowTitle(QStringLiteral("Least sign-in"));
    window.resize(1280, 800);
    window.show();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QNetworkAccessManager network;
    Window window;
    QCoro::Task<> showing = showAfterTranslations(network, window);
    return app.exec();
}

// Renders registered screens offscreen to PNG files, against the demo backend.
//   orvane-screenshots <output folder> [name filter] [--screen NAME]... [--size WIDTHxHEIGHT] [--lang en|ar]
//                      [--part i/n | --jobs n] [--compare REFERENCE_FOLDER]
#include "screenshot_registry.h"

#include "core/translations/app_translations.h"
#include "demo_backend.h"
#include "demo_chat_server.h"
#include "platform/app_session.h"
#include "platform/my_app.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "support/temporary_home.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Part `index` (from 1) of `count` parts.
struct Part {
    int index;
    int count;
};

std::optional<Part> parsePart(const QString &text)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)$")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const Part part{match.captured(1).toInt(), match.captured(2).toInt()};
    if (part.index < 1 || part.index > part.count)
        return std::nullopt;
    return part;
}

std::optional<QSize> parseSize(const QString &text)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// The stores of a fresh install that has found the demo server, in the language asked for.
void prepareStores(const StandInBackend &backend, const QString &language)
{
    QCoro::waitFor(CacheHelper::init());
    QCoro::waitFor(HiveService::initHive());
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), Json::fromQString(backend.baseUrl().toString())));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("lang"), Json::fromQString(language)));
    AppSession::instance().setLocale(language);
    S::load(QLocale(language));
    QCoro::waitFor(AppTranslations::load(language));
}

// Pixels of `shot` that differ from `reference` and the box around them; a
// size that differs counts every pixel.
struct PixelDifference {
    qint64 pixels = 0;
    QRect box;
};

PixelDifference differingPixels(const QImage &shot, const QImage &reference)
{
    const QImage a = shot.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return {qint64(a.width()) * a.height(), a.rect()};
    PixelDifference difference;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (lineA[x] == lineB[x])
                continue;
            ++difference.pixels;
            difference.box |= QRect(x, y, 1, 1);
        }
    }
    return difference;
}

bool hasArabic(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

bool hasLatin(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.script() == QChar::Script_Latin; });
}

// The shown texts of a screen that carry Latin letters and no Arabic ones.
QStringList latinTexts(const QWidget &screen)
{
    QStringList texts;
    const auto add = [&texts](const QWidget *widget, const QString &text) {
        if (widget->isVisible() && hasLatin(text) && !hasArabic(text) && !texts.contains(text))
            texts.append(text);
    };
    for (const QLabel *label : screen.findChildren<QLabel *>())
        add(label, label->text());
    for (const QAbstractButton *button : screen.findChildren<QAbstractButton *>())
        add(button, button->text());
    return texts;
}

// Whether the icon's drawing leans to its left: an arrow's head carries more
// of its ink than its shaft, so a back arrow pointing left has its ink's
// centre left of the middle.
bool pointsLeft(const QImage &icon)
{
    double weighted = 0;
    double total = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const int ink = qAlpha(icon.pixel(x, y));
            weighted += ink * (x + 0.5);
            total += ink;
        }
    return total > 0 && weighted / total < icon.width() / 2.0;
}

// The shown back buttons whose arrow does not point toward the start edge of
// their layout. A "back" button released from its arrow (a close icon) is none.
QStringList misdirectedBackArrows(const QWidget &screen)
{
    QStringList wrong;
    for (const QAbstractButton *button : screen.findChildren<QAbstractButton *>()) {
        const QVariant arrow = button->property("backArrow");
        const bool isArrow = arrow.isValid() ? arrow.toBool() : button->objectName() == QLatin1String("back");
        if (!button->isVisible() || button->icon().isNull() || !isArrow)
            continue;
        const QImage icon = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
        if (pointsLeft(icon) != (button->layoutDirection() == Qt::LeftToRight))
            wrong.append(button->parentWidget() ? button->parentWidget()->objectName() : QString());
    }
    return wrong;
}

// Runs this program once per part, all side by side, with the arguments it
// was given; prints each part's output when it ends. Most of a screen's time
// is spent waiting for it to settle, so the parts overlap well. No more parts
// than the cores this process may use: each part takes about 1 GB under the
// sanitizers, and on a small machine more parts only take memory.
int renderInParts(int jobs)
{
    jobs = std::min(jobs, QThread::idealThreadCount());
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const qsizetype jobsAt = arguments.indexOf(QStringLiteral("--jobs"));
    if (jobsAt >= 0)
        arguments.remove(jobsAt, 2);
    else
        arguments.removeIf([](const QString &argument) { return argument.startsWith(QLatin1String("--jobs=")); });
    std::vector<std::unique_ptr<QProcess>> parts;
    for (int part = 1; part <= jobs; ++part) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       arguments + QStringList{QStringLiteral("--part"), QStringLiteral("%1/%2").arg(part).arg(jobs)});
        parts.push_back(std::move(process));
    }
    int failures = 0;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        QProcess &process = *parts[index];
        const bool ended = process.waitForFinished(-1);
        std::printf("-- part %zu/%d\n%s", index + 1, jobs, process.readAll().constData());
        if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::printf("-- part %zu/%d FAILED (%s)\n", index + 1, jobs,
                        qPrintable(process.errorString()));
            ++failures;
        }
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Screens may write their stores: keep them out of the real user's folders.
    const TemporaryHome home;
    QApplication app(argc, argv);
    MyApp::applyTheme(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the application's screens to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption screenOption(QStringLiteral("screen"), QStringLiteral("Only the screen of this name."),
                                          QStringLiteral("name"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size, WIDTHxHEIGHT."),
                                        QStringLiteral("size"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("Language: en or ar."),
                                        QStringLiteral("language"), QStringLiteral("en"));
    const QCommandLineOption partOption(QStringLiteral("part"),
                                        QStringLiteral("Only part i of n: every n-th screen from the i-th, as i/n."),
                                        QStringLiteral("i/n"));
    const QCommandLineOption compareOption(
        QStringLiteral("compare"),
        QStringLiteral("Fail unless each shot equals, pixel for pixel, the PNG of its name in this folder."),
        QStringLiteral("folder"));
    const QCommandLineOption jobsOption(
        QStringLiteral("jobs"),
        QStringLiteral("Render in this many processes side by side (no more than the cores this process may use), each "
                       "taking one part (--part) of the screens."),
        QStringLiteral("n"));
    parser.addOptions({screenOption, sizeOption, langOption, partOption, compareOption, jobsOption});
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Folder for the PNG files."));
    parser.addPositionalArgument(QStringLiteral("filter"), QStringLiteral("Only screens whose name contains this."),
                                 QStringLiteral("[filter]"));
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    std::optional<QSize> size;
    if (parser.isSet(sizeOption)) {
        size = parseSize(parser.value(sizeOption));
        if (!size) {
            std::fprintf(stderr, "orvane-screenshots: --size takes WIDTHxHEIGHT, e.g. 1280x800\n");
            return 2;
        }
    }
    std::optional<Part> part;
    if (parser.isSet(partOption)) {
        part = parsePart(parser.value(partOption));
        if (!part) {
            std::fprintf(stderr, "orvane-screenshots: --part takes i/n with 1 <= i <= n, e.g. 2/4\n");
            return 2;
        }
    }
    if (parser.isSet(jobsOption)) {
        const int jobs = parser.value(jobsOption).toInt();
        if (jobs < 1 || parser.isSet(partOption)) {
            std::fprintf(stderr, "orvane-screenshots: --jobs takes a whole number from 1, without --part\n");
            return 2;
        }
        return renderInParts(jobs);
    }
    const QDir output(positional.at(0));
    const QString filter = positional.value(1);
    const QStringList only = parser.values(screenOption);
    const QString references = parser.value(compareOption);
    const QString language = parser.value(langOption);
    if (!QDir().mkpath(output.path()))
        return 1;

    StandInBackend backend;
    if (backend.start() == 0)
        return 1;
    DemoBackend demo(backend);
    // The demo chat server, which the staff's records point at.
    StandInChatServer chat;
    if (chat.start() == 0)
        return 1;
    DemoChatServer demoChat(chat);
    demo.setChatServer(chat.chatServer());
    prepareStores(backend, language);
    ScreenshotContext context{backend, demo, chat, language};

    int failures = 0;
    int rendered = 0;
    const std::vector<ScreenshotEntry> &entries = screenshotEntries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const ScreenshotEntry &entry = entries[index];
        if ((!filter.isEmpty() && !entry.name.contains(filter)) || (!only.isEmpty() && !only.contains(entry.name)))
            continue;
        if (part && int(index % std::size_t(part->count)) != part->index - 1)
            continue;
        std::unique_ptr<QWidget> screen = entry.make(context);
        screen->resize(size.value_or(entry.size));
        screen->show();
        settle(entry.settleMs);
        const QString file = output.filePath(entry.name + QStringLiteral(".png"));
        const QImage shot = screen->grab().toImage();
        const bool saved = shot.save(file);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
        if (!references.isEmpty()) {
            const QString referenceFile = QDir(references).filePath(entry.name + QStringLiteral(".png"));
            const QImage reference(referenceFile);
            const PixelDifference difference =
                reference.isNull() ? PixelDifference{-1, {}} : differingPixels(shot, reference);
            if (difference.pixels != 0) {
                ++failures;
                if (difference.pixels < 0)
                    std::printf("  CHANGED: no reference %s\n", qPrintable(referenceFile));
                else
                    std::printf("  CHANGED: %lld pixels differ from %s, within %dx%d+%d+%d\n",
                                static_cast<long long>(difference.pixels), qPrintable(referenceFile),
                                difference.box.width(), difference.box.height(), difference.box.x(),
                                difference.box.y());
            }
        }
        // Under Arabic, the labels that still show in English (data, names and fixed texts among them).
        if (language == QLatin1String("ar"))
            for (const QString &text : latinTexts(*screen))
                std::printf("  english: %s\n", qPrintable(text.simplified()));
        // Every back arrow points toward the start edge of its layout.
        const QStringList misdirected = misdirectedBackArrows(*screen);
        for (const QString &owner : misdirected)
            std::printf("FAILED back arrow pointing to the end edge (in \"%s\")\n", qPrintable(owner));
        failures += saved && misdirected.isEmpty() ? 0 : 1;
        ++rendered;
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    if (rendered == 0) {
        std::fprintf(stderr, "orvane-screenshots: no screen matches\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

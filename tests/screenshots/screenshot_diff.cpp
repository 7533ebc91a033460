// Compares two folders of screenshots, picture by picture.
//   orvane-screenshot-diff <before folder> <after folder> [--worst N] [--diffs FOLDER] [--threshold T]
// Prints one line per picture, most changed first: the share of changed
// pixels, their bounding box and both paths. With --diffs, writes for each of
// the worst N the after picture with its changed pixels marked in red.
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One line of the report. A missing picture keeps zero in its counts and an empty box, so code has
// to test missing before it reads changedPixels, or the picture would pass for unchanged.
struct Comparison {
    QString name; // relative to the folders
    double changedShare = 0;
    qint64 changedPixels = 0;
    QRect changedBox;
    bool resized = false;
    bool missing = false;
};

// Judges each channel on its own and never sums them. With a threshold of 16, a difference of 16
// in all four channels is still equal, while 17 in one channel is a change.
bool differs(QRgb a, QRgb b, int threshold)
{
    return std::abs(qRed(a) - qRed(b)) > threshold || std::abs(qGreen(a) - qGreen(b)) > threshold ||
           std::abs(qBlue(a) - qBlue(b)) > threshold || std::abs(qAlpha(a) - qAlpha(b)) > threshold;
}

// Pixels outside the common area of two pictures of different sizes count as changed.
Comparison compare(const QString &name, const QImage &before, const QImage &after, int threshold, QImage *marks)
{
    Comparison result;
    result.name = name;
    result.resized = before.size() != after.size();
    const QSize common = before.size().boundedTo(after.size());
    const QSize whole = before.size().expandedTo(after.size());
    // Starts with the pixels outside the common area. For 100x50 against 80x60 the whole is 100x60
    // = 6000 and the common part 80x50 = 4000, so 2000 pixels count before any is compared. A null
    // before picture has size 0x0, which makes all of the after picture changed.
    qint64 changed = qint64(whole.width()) * whole.height() - qint64(common.width()) * common.height();
    // The box already spans the whole area here, so the unions in the loop can't enlarge it.
    if (result.resized)
        result.changedBox = QRect(QPoint(0, 0), whole);
    if (marks) {
        *marks = after.convertToFormat(QImage::Format_ARGB32);
    }
    for (int y = 0; y < common.height(); ++y) {
        // Reading a line as QRgb needs 32-bit pixels, so both pictures must come from load(),
        // which converts them.
        const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        for (int x = 0; x < common.width(); ++x) {
            if (!differs(a[x], b[x], threshold))
                continue;
            ++changed;
            // Uniting with a null rectangle gives the other one, so the first changed pixel sets
            // the box and later ones stretch it.
            result.changedBox |= QRect(x, y, 1, 1);
            if (marks && y < marks->height() && x < marks->width())
                marks->setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    result.changedPixels = changed;
    // Two empty pictures would otherwise divide zero by zero, and a NaN share would break the
    // ordering in the sort.
    result.changedShare = whole.isEmpty() ? 0 : double(changed) / (double(whole.width()) * whole.height());
    return result;
}

// Gives a null image when the file can't be read, which main() takes as missing. Otherwise the
// pixels are in the layout that compare() reads.
QImage load(const QString &path)
{
    QImage image(path);
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QGuiApplication, which picks its platform plugin while it is
    // constructed. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Compares two folders of screenshots."));
    parser.addHelpOption();
    const QCommandLineOption worstOption(QStringLiteral("worst"), QStringLiteral("How many to mark (default 5)."),
                                         QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption diffsOption(QStringLiteral("diffs"), QStringLiteral("Folder for the marked pictures."),
                                         QStringLiteral("folder"));
    const QCommandLineOption thresholdOption(QStringLiteral("threshold"),
                                             QStringLiteral("Largest channel difference still counted as equal."),
                                             QStringLiteral("t"), QStringLiteral("16"));
    parser.addOptions({worstOption, diffsOption, thresholdOption});
    parser.addPositionalArgument(QStringLiteral("before"), QStringLiteral("Folder of the earlier pictures."));
    parser.addPositionalArgument(QStringLiteral("after"), QStringLiteral("Folder of the later pictures."));
    // Ends the program by itself on --help or an unknown option.
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 2) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QDir before(QDir(folders.at(0)).absolutePath());
    const QDir after(QDir(folders.at(1)).absolutePath());
    // toInt() gives 0 for text that isn't a number: a worst of 0 marks nothing, a threshold of 0
    // counts the slightest difference.
    const int worst = parser.value(worstOption).toInt();
    const int threshold = parser.value(thresholdOption).toInt();

    std::vector<Comparison> results;
    // The before folder drives the walk, so a picture found only in the after folder isn't listed.
    QDirIterator files(before.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString name = before.relativeFilePath(files.next());
        const QImage earlier = load(before.filePath(name));
        const QImage later = load(after.filePath(name));
        if (later.isNull()) {
            Comparison missing;
            missing.name = name;
            missing.missing = true;
            results.push_back(missing);
            continue;
        }
        // No marks in this pass. The worst pictures are loaded and compared again below, so no
        // image has to stay in memory until the order is known.
        results.push_back(compare(name, earlier, later, threshold, nullptr));
    }
    // Missing pictures lead, then the larger share. The name settles ties, so the report doesn't
    // depend on the order in which the folder was walked.
    std::sort(results.begin(), results.end(), [](const Comparison &a, const Comparison &b) {
        if (a.missing != b.missing)
            return a.missing;
        if (a.changedShare != b.changedShare)
            return a.changedShare > b.changedShare;
        return a.name < b.name;
    });

    int unchanged = 0;
    for (const Comparison &result : results) {
        if (result.missing) {
            std::printf("missing  %s\n", qPrintable(result.name));
            continue;
        }
        if (result.changedPixels == 0) {
            ++unchanged;
            continue;
        }
        const QRect box = result.changedBox;
        std::printf("%7.3f%%  %8lld px  box %d,%d %dx%d%s  %s  %s\n", 100 * result.changedShare,
                    static_cast<long long>(result.changedPixels), box.x(), box.y(), box.width(), box.height(),
                    result.resized ? "  resized" : "", qPrintable(before.filePath(result.name)),
                    qPrintable(after.filePath(result.name)));
    }
    // The total includes missing pictures, though they don't count as unchanged.
    std::printf("%d of %d pictures unchanged\n", unchanged, int(results.size()));

    if (parser.isSet(diffsOption)) {
        const QDir marks(parser.value(diffsOption));
        QDir().mkpath(marks.path());
        int written = 0;
        for (const Comparison &result : results) {
            // Counts pictures handled, not results passed, so the missing ones at the front don't
            // use up the quota.
            if (written >= worst)
                break;
            if (result.missing || result.changedPixels == 0)
                continue;
            QImage marked;
            compare(result.name, load(before.filePath(result.name)), load(after.filePath(result.name)), threshold,
                    &marked);
            // Flattens subfolders into the name, so "ar/home.png" becomes "ar_home.png" and only
            // one folder has to exist. The copy is needed because replace() changes the string in
            // place.
            const QString file = marks.filePath(QString(result.name).replace(QLatin1Char('/'), QLatin1Char('_')));
            marked.save(file);
            std::printf("marked   %s\n", qPrintable(file));
            ++written;
        }
    }
    return 0;
}

/*
 * Fetches the first page of FAQ entries and shows them as a scrolling list whose entries fold open
 * and shut. The screen starts with a progress circle, awaits the fetch, then swaps the circle for
 * a failure message, a "no data" text or the list. The list fetches its images separately, so the
 * texts appear without waiting for them. Both coroutines can outlive the widgets they fill, so
 * they hold guarded pointers and check them after each wait before touching a widget.
 */
#include "modules/reports/faq_screen.h"

#include "Api/api_client.h"
#include "modules/login/cubit/role_manager.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/components/html_view.h"
#include "shared/components/my_divider.h"
#include "shared/components/scroll_column.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcFaq, "orvane.faq")

namespace {

const QColor grey = QColor::fromRgba(0xFF9E9E9E);
const QColor answerGrey = QColor::fromRgba(0xFF616161);
const QColor failureRed = QColor::fromRgba(0xFFF44336);
const QColor headerTint = QColor::fromRgba(0x1A5F3884);
constexpr int imageWidth = 480;

// A value that is not a string reads as an empty text, so callers need no check of their own but
// cannot tell "absent" from "empty".
QString storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

QString failureText(const ApiResponse &response)
{
    switch (response.failure) {
    case ApiResponse::Failure::TimedOut: return QStringLiteral("The server did not answer in time.");
    case ApiResponse::Failure::ConnectionLost: return QStringLiteral("No connection to the server.");
    case ApiResponse::Failure::Other: return QStringLiteral("The server could not be reached.");
    // Here the server did answer, but without success, so the status is the only thing to report:
    // a 404 gives "The server answered with status 404."
    case ApiResponse::Failure::None: break;
    }
    return QStringLiteral("The server answered with status %1.").arg(response.status);
}

const QString unreadable = QStringLiteral("The server's answer could not be read.");

// The label is made without a parent; the layout it is added to must take it over.
QWidget *centredText(const QString &text, int pixelSize, const QColor &color, const QString &family = {})
{
    auto *label = new PlainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = family.isEmpty() ? label->font() : QFont(family);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

// Server HTML at the size and weight of its place; an invalid colour keeps the text's own.
HtmlView *html(const QString &text, const QString &name, int pixelSize, bool bold, const QColor &color, QWidget *parent)
{
    auto *view = new HtmlView(text, parent);
    view->setObjectName(name);
    // Plain text on the page: no field outline or fill of its own.
    view->setFrameShape(QFrame::NoFrame);
    QFont font = view->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    view->setFont(font);
    const QString plain = QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0px; %1 }");
    // The colour rule is left out altogether for an invalid colour. With answerGrey, %1 becomes
    // "color: #616161;".
    view->setStyleSheet(plain.arg(color.isValid() ? QStringLiteral("color: %1;").arg(color.name()) : QString()));
    return view;
}

} // namespace

FAQScreen::FAQScreen(QWidget *parent) : TitledPage(QStringLiteral("FAQ"), parent)
{
    setObjectName(QStringLiteral("FAQScreen"));
    setTitleIcon(
        MaterialIcon::pixmap(MaterialIcon::info, AppTheme::appBarTheme().iconSize, AppTheme::appBarTheme().iconColor));
    body()->setContentsMargins(16, 16, 16, 16);
    auto *waiting = new ProgressCircle;
    waiting->setObjectName(QStringLiteral("waiting"));
    _content = waiting;
    body()->addWidget(_content, 1, Qt::AlignCenter);
    // Must come last: the coroutine starts running inside this call, and _show deletes whatever
    // _content holds, so the progress circle has to be in place already.
    _load();
}

// Uses no state of a screen, so it can run to its end after the screen that started it is gone.
QCoro::Task<Result<QList<FAQ>>> FAQScreen::fetchAllFAQDetails()
{
    const QUrl url =
        ApiClient::endpoint(QStringLiteral("index"), {{QStringLiteral("page"), QStringLiteral("1")},
                                                      {QStringLiteral("model"), QStringLiteral("FAQ")},
                                                      {QStringLiteral("result_number"), QStringLiteral("10")}});
    const HttpHeaders headers{ApiHeaders::authorization(storedText(QStringLiteral("token")))};
    const ApiResponse response = co_await ApiClient::get(url, headers);
    if (!response.isSuccess()) {
        qCWarning(lcFaq).noquote() << "FAQ fetch failed:" << response.status << response.error;
        co_return Error{failureText(response)};
    }
    // An answer without a usable list counts as success with one placeholder entry, not as a
    // failure. That entry skips the customer filter below.
    QList<FAQ> fallback{FAQ::fallback()};
    if (response.body.trimmed().isEmpty())
        co_return fallback;
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded) {
        qCWarning(lcFaq) << "FAQ answer is not JSON";
        co_return Error{unreadable};
    }
    // The rows sit two levels deep, as in {"data": {"data": [...]}}. If either level is missing,
    // rows stays null and the placeholder is returned.
    const Json::Object *outer = decoded->is_object() ? Json::object(decoded->get_object(), "data") : nullptr;
    const Json::Array *rows = outer ? Json::array(*outer, "data") : nullptr;
    if (!rows)
        co_return fallback;

    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));
    QList<FAQ> entries;
    for (const Json::Value &row : *rows) {
        Result<FAQ> entry = FAQ::fromJson(row);
        if (!entry) {
            qCWarning(lcFaq).noquote() << entry.error();
            // One unreadable row fails the whole fetch, so a shortened list is not passed off as
            // complete.
            co_return Error{unreadable};
        }
        // For a customer, rows with audiences 1, 2 and 2 leave two entries; other roles get all
        // three. If nothing is left, the empty list leads to the "no data" text.
        if (!customer || entry.value().toWhom == FAQ::forCustomers)
            entries.append(std::move(entry).value());
    }
    co_return entries;
}

QCoro::Task<> FAQScreen::_load()
{
    // The user may close the screen during the request. The pointer then turns null, and the
    // coroutine must end without using any member.
    QPointer<FAQScreen> self(this);
    const Result<QList<FAQ>> result = co_await fetchAllFAQDetails();
    if (!self)
        co_return;
    // The outcome goes on the screen before the signal, so a receiver of loaded() finds the
    // finished widgets.
    _show(result);
    emit loaded();
}

void FAQScreen::_show(const Result<QList<FAQ>> &result)
{
    QWidget *next = nullptr;
    if (!result) {
        auto *failure = new QWidget;
        auto *column = new QVBoxLayout(failure);
        column->setSpacing(8);
        QLabel *icon = MaterialIcon::label(MaterialIcon::errorOutline, 40, failureRed, failure);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addWidget(centredText(QStringLiteral("The FAQ could not be loaded."), 20, failureRed));
        column->addWidget(centredText(result.error(), 15, answerGrey));
        next = failure;
        next->setObjectName(QStringLiteral("failure"));
    } else if (result.value().isEmpty()) {
        next = centredText(QStringLiteral("Sorry, No Data Available!"), 25, grey, QStringLiteral("Alata"));
        next->setObjectName(QStringLiteral("noData"));
    }
    // Deleting the old widget also takes it out of the body layout, which leaves the place free
    // for its successor.
    delete _content;
    if (next) {
        _content = next;
        body()->addWidget(_content, 1, Qt::AlignCenter);
        return;
    }
    _content = new FAQList(result.value());
    // Added without an alignment, unlike the messages above, so that the list fills the page
    // instead of shrinking to its preferred size.
    body()->addWidget(_content, 1);
}

// _expanded takes its size from the member _entries, since the parameter has been moved from by
// then; this relies on _entries being declared first. Three entries give three true flags. The
// storage prefix is joined to a path as is, with no slash added between them.
FAQList::FAQList(QList<FAQ> entries, QWidget *parent)
    : QWidget(parent), _entries(std::move(entries)), _expanded(_entries.size(), true),
      _storage(storedText(QStringLiteral("link")) + QStringLiteral("storage/"))
{
    setObjectName(QStringLiteral("FAQList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const ScrollColumn list = scrollColumn(this, 0, 12);
    QWidget *content = list.content;
    QVBoxLayout *column = list.column;

    for (int index = 0; index < _entries.size(); ++index) {
        const FAQ &entry = _entries.at(index);
        auto *item = new QWidget(content);
        item->setObjectName(QStringLiteral("entry%1").arg(index));
        auto *itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(8);

        auto *header = new QWidget(item);
        header->setAttribute(Qt::WA_StyledBackground);
        // The tint is partly transparent, so the name must include the alpha: HexArgb gives
        // "#1a5f3884", where the default form would drop the 1a and paint a solid colour.
        header->setStyleSheet(
            QStringLiteral("background-color: %1; border-radius: 8px;").arg(headerTint.name(QColor::HexArgb)));
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(12, 8, 4, 8);
        HtmlView *question = html(entry.question, QStringLiteral("question"), 17, true, QColor(), header);
        headerRow->addWidget(question, 1);
        auto *arrow = new QToolButton(header);
        arrow->setObjectName(QStringLiteral("arrow"));
        arrow->setAutoRaise(true);
        arrow->setIconSize(QSize(24, 24));
        headerRow->addWidget(arrow, 0, Qt::AlignTop);
        itemColumn->addWidget(header);
        _arrows.append(arrow);

        auto *details = new QWidget(item);
        details->setObjectName(QStringLiteral("details"));
        auto *detailsColumn = new QVBoxLayout(details);
        detailsColumn->setContentsMargins(12, 0, 12, 0);
        HtmlView *answer = html(entry.answer, QStringLiteral("answer"), 15, false, answerGrey, details);
        detailsColumn->addWidget(answer);
        for (const QString &path : entry.file) {
            auto *image = new PlainLabel(details);
            image->setObjectName(QStringLiteral("image"));
            // Hidden until its picture arrives, so a slow or failed image takes no room in the
            // entry.
            image->hide();
            detailsColumn->addWidget(image);
            _loadImage(_storage + path, image);
        }
        detailsColumn->addWidget(myDivider(details));
        itemColumn->addWidget(details);
        _details.append(details);

        // The index is captured by value and stays right because _entries, _expanded, _details and
        // _arrows run in parallel and keep their length after construction.
        connect(arrow, &QToolButton::clicked, this, [this, index] { _toggle(index); });
        column->addWidget(item);
    }
    column->addStretch();
    outer->addWidget(list.area);
    // Sets the first arrow icons and visibility through the same path as a click, once both widget
    // lists are filled.
    for (int index = 0; index < _entries.size(); ++index)
        _apply(index);
}

void FAQList::_toggle(int index)
{
    _expanded[index] = !_expanded[index];
    _apply(index);
}

void FAQList::_apply(int index)
{
    _details[index]->setVisible(_expanded[index]);
    _arrows[index]->setIcon(MaterialIcon::icon(
        _expanded[index] ? MaterialIcon::keyboardArrowUp : MaterialIcon::keyboardArrowDown, 24, answerGrey));
}

// Both parameters are taken by value because the coroutine goes on after the caller's temporaries
// are gone. After the wait it uses only its own copies, not the list's members.
QCoro::Task<> FAQList::_loadImage(QString url, QPointer<QLabel> target)
{
    const QUrl address(url);
    const HttpHeaders none;
    const ApiResponse response = co_await ApiClient::get(address, none);
    if (!target)
        co_return;
    QImage image;
    // The body is decoded only after a successful answer. On either failure the label stays hidden
    // and the rest of the entry is unaffected.
    if (!response.isSuccess() || !image.loadFromData(response.body)) {
        qCWarning(lcFaq).noquote() << "FAQ image not loaded:" << response.status << response.error;
        co_return;
    }
    // Only wide images are scaled, keeping their proportions: 960 by 600 becomes 480 by 300, while
    // one 200 wide is left alone.
    if (image.width() > imageWidth)
        image = image.scaledToWidth(imageWidth, Qt::SmoothTransformation);
    target->setPixmap(QPixmap::fromImage(image));
    // In a collapsed entry this only marks the label as visible; it appears when its parent is
    // expanded.
    target->show();
}

/*
 * Turns one set of theme values into what Qt widgets understand: a palette, a style sheet, fonts
 * and a proxy style. The static getters build their values once, on first call, and lightTheme()
 * copies the parts into a single ThemeData. apply() passes that to palette() and styleSheet(),
 * which write colours and sizes out through the small rule builders in the unnamed namespace. Font
 * names go through one table, so QFont objects and style sheet rules name the same packaged
 * families.
 */
#include "shared/utilities/app_theme.h"

#include "shared/network/color_manager.h"

#include <QApplication>
#include <QProxyStyle>

#include <array>
#include <utility>

namespace {

const QString sansFamily = QStringLiteral("DMSans");
const QString displayFamily = QStringLiteral("DMSerifDisplay");

// The families the theme and a few components name are not packaged. Each is
// served by a packaged family of the same feel; Arabic text by Noto Sans Arabic.
const std::array<std::pair<QString, QStringList>, 4> &fontFamilies()
{
    // font() takes the first family of the matching list, so no list here may be empty. The
    // array's size is part of its type: a fifth family needs the 4 raised in both places.
    static const std::array<std::pair<QString, QStringList>, 4> families{{
        {sansFamily, {QStringLiteral("Manrope"), QStringLiteral("Noto Sans Arabic")}},
        {QStringLiteral("DM_Sans"), {QStringLiteral("Manrope"), QStringLiteral("Noto Sans Arabic")}},
        {displayFamily, {QStringLiteral("Noto Serif Display"), QStringLiteral("Noto Sans Arabic")}},
        {QStringLiteral("Alata"), {QStringLiteral("League Spartan"), QStringLiteral("Noto Sans Arabic")}},
    }};
    return families;
}

// The braces below follow the field order of TextStyle, where colour is last. To give only letter
// spacing, a caller passes 0 for the height first, as labelLarge does.
TextStyle style(const QString &family, int size, int weight, const QColor &color, double height = 0,
                double letterSpacing = 0)
{
    return TextStyle{family, size, weight, height, letterSpacing, color};
}

QString css(const QColor &color)
{
    // An invalid QColor would otherwise print as #000000, so a button without a fill would turn
    // black.
    if (!color.isValid())
        return QStringLiteral("transparent");
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    // HexRgb has no alpha, so a translucent colour is written with its alpha from 0 to 255: the
    // scroll bar's QColor(0, 0, 0, 90) becomes rgba(0, 0, 0, 90).
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString letterSpacing(const TextStyle &style)
{
    // The leading space separates the text from the declaration before it; 0.2 gives "
    // letter-spacing: 0.2px;" and 0 adds nothing to the rule.
    return style.letterSpacing != 0 ? QStringLiteral(" letter-spacing: %1px;").arg(style.letterSpacing) : QString();
}

QString fontRule(const TextStyle &style)
{
    // The join supplies the quotes between the families and the pattern the outer pair, so DMSans
    // becomes "Manrope", "Noto Sans Arabic". The last call passes two texts at once to fill %4 and
    // %5.
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3; color: %4;%5")
        .arg(AppTheme::servedFamilies(style.family).join(QStringLiteral("\", \"")))
        .arg(style.size)
        .arg(style.weight)
        .arg(css(style.color), letterSpacing(style));
}

// Content height that, with padding and border, gives the minimum height.
int contentHeight(const ButtonTheme &button)
{
    // An elevated button gets 48 - 32 = 16; an outlined one has its 1.5 border rounded to 2, as
    // buttonRule() draws it, and gets 48 - 32 - 4 = 12; a text button would come to -16 and is
    // held at 0.
    return std::max(0, button.minimumHeight - 2 * button.verticalPadding - 2 * qRound(button.borderWidth));
}

QString buttonRule(const QString &selector, const ButtonTheme &button)
{
    const QString border =
        button.borderColor.isValid()
            ? QStringLiteral("%1px solid %2").arg(qRound(button.borderWidth)).arg(css(button.borderColor))
            : QStringLiteral("none");
    // Each arg() call fills the lowest markers still open, so the calls have to stay in the order
    // of the numbers.
    return QStringLiteral("%1 { background-color: %2; color: %3; border: %4; border-radius: %5px; padding: %6px %7px; "
                          "min-height: %8px; font-size: %9px; font-weight: %10;%11 }\n")
        .arg(selector, css(button.backgroundColor), css(button.foregroundColor), border)
        .arg(button.radius)
        .arg(button.verticalPadding)
        .arg(button.horizontalPadding)
        .arg(contentHeight(button))
        .arg(button.textStyle.size)
        .arg(button.textStyle.weight)
        .arg(letterSpacing(button.textStyle));
}

// The theme's icon size for button and tool bar icons.
class AppStyle : public QProxyStyle {
public:
    // Answers the two icon sizes from the light theme, 24, and leaves every other metric to the
    // wrapped style.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ButtonIconSize || metric == PM_ToolBarIconSize)
            return AppTheme::lightTheme().iconTheme.size;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

// Sizes are pixels, the unit the style sheet uses too. A QFont carries neither colour nor line
// height, so those two fields are not part of the result.
QFont TextStyle::font() const
{
    QFont font = AppTheme::font(family);
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Designated initializers have to follow the declaration order of the struct, here and in the
// getters below. bodyMedium doubles as the application's default font in apply(), so changing it
// reaches widgets without a font rule of their own.
const TextTheme &AppTheme::textTheme()
{
    static const TextTheme theme{
        .displayLarge = style(displayFamily, 28, QFont::Bold, ColorManager::black, 1.1),
        .displayMedium = style(displayFamily, 22, QFont::DemiBold, ColorManager::black, 1.2),
        .headlineMedium = style(sansFamily, 20, QFont::Bold, ColorManager::black),
        .titleMedium = style(sansFamily, 16, QFont::DemiBold, ColorManager::black),
        .bodyLarge = style(sansFamily, 14, QFont::Normal, ColorManager::black),
        .bodyMedium = style(sansFamily, 14, QFont::Normal, ColorManager::black),
        .bodySmall = style(sansFamily, 12, QFont::Normal, ColorManager::gray),
        .labelLarge = style(sansFamily, 14, QFont::DemiBold, ColorManager::white, 0, 0.2),
    };
    return theme;
}

const AppBarTheme &AppTheme::appBarTheme()
{
    static const AppBarTheme theme{
        .backgroundColor = ColorManager::mainColorDark,
        .foregroundColor = ColorManager::white,
        .elevation = 2,
        .centerTitle = true,
        .titleTextStyle = style(sansFamily, 22, QFont::DemiBold, ColorManager::white),
        .iconSize = 24,
        .iconColor = ColorManager::white,
    };
    return theme;
}

const ButtonTheme &AppTheme::elevatedButtonTheme()
{
    static const ButtonTheme theme{
        .backgroundColor = ColorManager::mainColor,
        .foregroundColor = ColorManager::white,
        .fullWidth = true,
        .minimumHeight = 48,
        .horizontalPadding = 24,
        .verticalPadding = 16,
        .radius = 14,
        .elevation = 2,
        .borderColor = {},
        .borderWidth = 0,
        .textStyle = style(sansFamily, 16, QFont::DemiBold, ColorManager::white, 0, 0.2),
    };
    return theme;
}

const ButtonTheme &AppTheme::outlinedButtonTheme()
{
    static const ButtonTheme theme{
        .backgroundColor = {},
        .foregroundColor = ColorManager::mainColorDark,
        .fullWidth = true,
        .minimumHeight = 48,
        .horizontalPadding = 24,
        .verticalPadding = 16,
        .radius = 14,
        .elevation = 0,
        .borderColor = ColorManager::mainColor,
        .borderWidth = 1.5,
        .textStyle = style(sansFamily, 16, QFont::DemiBold, ColorManager::mainColorDark, 0, 0.2),
    };
    return theme;
}

const ButtonTheme &AppTheme::textButtonTheme()
{
    static const ButtonTheme theme{
        .backgroundColor = {},
        .foregroundColor = ColorManager::mainColorDark,
        .fullWidth = false,
        .minimumHeight = 0,
        .horizontalPadding = 16,
        .verticalPadding = 8,
        .radius = 0,
        .elevation = 0,
        .borderColor = {},
        .borderWidth = 0,
        .textStyle = style(sansFamily, 14, QFont::DemiBold, ColorManager::mainColorDark, 0, 0.2),
    };
    return theme;
}

// The content padding has to stay at least as large as the widest border, since styleSheet()
// subtracts the one from the other: 16 - 2 leaves 14. The hint style's size sets the text size of
// the fields, and its colour the placeholder's.
const InputDecorationTheme &AppTheme::inputDecorationTheme()
{
    static const InputDecorationTheme theme{
        .fillColor = ColorManager::secondColorHalfOpaque,
        .contentPadding = 16,
        .radius = 12,
        .enabledBorderColor = ColorManager::secondColor,
        .focusedBorderColor = ColorManager::mainColor,
        .focusedBorderWidth = 2,
        .errorBorderColor = ColorManager::warningColor,
        .focusedErrorBorderWidth = 2,
        .labelStyle = style(sansFamily, 14, QFont::Normal, ColorManager::mainColorDark),
        .hintStyle = style(sansFamily, 14, QFont::Normal, ColorManager::gray),
        .floatingLabel = true,
        .floatingLabelAlignment = Qt::AlignLeading,
    };
    return theme;
}

const CardTheme &AppTheme::cardTheme()
{
    static const CardTheme theme{.elevation = 2, .horizontalMargin = 16, .verticalMargin = 8, .radius = 12};
    return theme;
}

const ThemeData &AppTheme::lightTheme()
{
    static const ThemeData theme{
        .colorScheme =
            {
                .primary = ColorManager::mainColor,
                .onPrimary = ColorManager::white,
                .secondary = ColorManager::mainColorWhite,
                .onSecondary = ColorManager::mainColorDark,
                .error = ColorManager::warningColor,
                .onError = ColorManager::white,
                .surface = ColorManager::white,
                .onSurface = ColorManager::black,
                .background = QColor(255, 255, 255),
                .onBackground = QColor(0, 0, 0),
            },
        .primaryColor = ColorManager::mainColor,
        .scaffoldBackgroundColor = ColorManager::white,
        .textTheme = textTheme(),
        .appBarTheme = appBarTheme(),
        .elevatedButtonTheme = elevatedButtonTheme(),
        .outlinedButtonTheme = outlinedButtonTheme(),
        .textButtonTheme = textButtonTheme(),
        .inputDecorationTheme = inputDecorationTheme(),
        .cardTheme = cardTheme(),
        .dividerTheme = {.color = ColorManager::gray, .space = 16, .thickness = 1},
        .iconTheme = {.size = 24, .color = ColorManager::mainColor},
        .progressIndicatorColor = ColorManager::mainColor,
    };
    return theme;
}

// Compares names exactly, letter case included: DMSans gives Manrope and Noto Sans Arabic, while
// an unlisted family comes back as a list of one. The result therefore has at least one entry,
// which font() relies on.
QStringList AppTheme::servedFamilies(const QString &family)
{
    for (const auto &[themeFamily, served] : fontFamilies()) {
        if (themeFamily == family)
            return served;
    }
    return {family};
}

QFont AppTheme::font(const QString &family)
{
    const QStringList served = servedFamilies(family);
    QFont font(served.constFirst());
    font.setFamilies(served);
    return font;
}

void AppTheme::installFontFamilies()
{
    // Clearing a family first leaves just the table's substitutes, in its order, also on a second
    // call. A font requested by the theme name itself is served this way.
    for (const auto &[family, substitutes] : fontFamilies()) {
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, substitutes);
    }
}

QPalette AppTheme::palette(const ThemeData &theme)
{
    const ColorScheme &scheme = theme.colorScheme;
    QPalette palette;
    palette.setColor(QPalette::Window, theme.scaffoldBackgroundColor);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::Base, scheme.surface);
    palette.setColor(QPalette::Text, scheme.onSurface);
    palette.setColor(QPalette::Button, scheme.surface);
    palette.setColor(QPalette::ButtonText, theme.outlinedButtonTheme.foregroundColor);
    palette.setColor(QPalette::Highlight, scheme.primary);
    palette.setColor(QPalette::HighlightedText, scheme.onPrimary);
    palette.setColor(QPalette::Link, scheme.primary);
    palette.setColor(QPalette::PlaceholderText, theme.inputDecorationTheme.hintStyle.color);
    return palette;
}

// The order of the rules matters: of two that match with equal weight the later wins, and each
// extra attribute or state in a selector adds weight.
QString AppTheme::styleSheet(const ThemeData &theme)
{
    const InputDecorationTheme &input = theme.inputDecorationTheme;
    const TextTheme &text = theme.textTheme;
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QAbstractSpinBox");
    // A state has to be added to each selector of the list, as a suffix after the whole text would
    // bind only to the last: ":focus" gives "QLineEdit:focus, QTextEdit:focus" and so on.
    const auto fieldState = [&](const QString &state) {
        QStringList selectors = fields.split(QStringLiteral(", "));
        for (QString &selector : selectors)
            selector += state;
        return selectors.join(QStringLiteral(", "));
    };
    // Border plus padding stays the content padding, so focus does not move the text.
    const auto fieldBorder = [&](int width, const QColor &color) {
        // With a content padding of 16, a border of 1 gets 15 px of padding and one of 2 gets 14.
        return QStringLiteral("border: %1px solid %2; padding: %3px;")
            .arg(width)
            .arg(css(color))
            .arg(input.contentPadding - width);
    };

    QString sheet;
    sheet += buttonRule(QStringLiteral("QPushButton"), theme.elevatedButtonTheme);
    // The attribute in the selector outweighs the plain QPushButton rule, and buttonRule()
    // restates fill, colour, border and sizes, so the raised button's values do not show through.
    sheet += buttonRule(QStringLiteral("QPushButton[variant=\"outlined\"]"), theme.outlinedButtonTheme);
    sheet += buttonRule(QStringLiteral("QPushButton[variant=\"text\"]"), theme.textButtonTheme);

    sheet += QStringLiteral("%1 { background-color: %2; border-radius: %3px; font-size: %4px; %5 }\n")
                 .arg(fields, css(input.fillColor))
                 .arg(input.radius)
                 .arg(input.hintStyle.size)
                 .arg(fieldBorder(1, input.enabledBorderColor));
    sheet +=
        QStringLiteral("%1 { %2 }\n")
            .arg(fieldState(QStringLiteral(":focus")), fieldBorder(input.focusedBorderWidth, input.focusedBorderColor));
    // The error outline weighs as much as the focus rule and comes later, so alone it would keep a
    // focused field at 1 px; the two-condition rule after it outweighs both and gives 2 px.
    sheet += QStringLiteral("%1 { %2 }\n")
                 .arg(fieldState(QStringLiteral("[error=\"true\"]")), fieldBorder(1, input.errorBorderColor));
    sheet += QStringLiteral("%1 { %2 }\n")
                 .arg(fieldState(QStringLiteral("[error=\"true\"]:focus")),
                      fieldBorder(input.focusedErrorBorderWidth, input.errorBorderColor));
    // Placed after the error rule of equal weight, so a disabled field shows no outline even in
    // error. The padding takes the full 16, keeping the text where the 1 + 15 of an enabled field
    // puts it.
    sheet += QStringLiteral("%1 { border: none; padding: %2px; }\n")
                 .arg(fieldState(QStringLiteral(":disabled")))
                 .arg(input.contentPadding);

    // Each name has to equal the value a label carries in its textStyle property, or the rule does
    // not match it. The pointers refer into the theme argument and are used only within this call.
    const std::array<std::pair<const char *, const TextStyle *>, 8> styles{{
        {"displayLarge", &text.displayLarge},
        {"displayMedium", &text.displayMedium},
        {"headlineMedium", &text.headlineMedium},
        {"titleMedium", &text.titleMedium},
        {"bodyLarge", &text.bodyLarge},
        {"bodyMedium", &text.bodyMedium},
        {"bodySmall", &text.bodySmall},
        {"labelLarge", &text.labelLarge},
    }};
    for (const auto &[name, textStyle] : styles)
        sheet += QStringLiteral("QLabel[textStyle=\"%1\"] { %2 }\n").arg(QLatin1String(name), fontRule(*textStyle));

    const AppBarTheme &appBar = theme.appBarTheme;
    sheet += QStringLiteral("[themeRole=\"appBar\"] { background-color: %1; color: %2; }\n")
                 .arg(css(appBar.backgroundColor), css(appBar.foregroundColor));
    sheet += QStringLiteral("[themeRole=\"appBarTitle\"] { %1 }\n").arg(fontRule(appBar.titleTextStyle));
    // A card stands out from the page's own white by a light outline.
    sheet += QStringLiteral("[themeRole=\"card\"] { background-color: %1; border: 1px solid %5; border-radius: %2px; "
                            "margin: %3px %4px; }\n")
                 .arg(css(theme.colorScheme.surface))
                 .arg(theme.cardTheme.radius)
                 .arg(theme.cardTheme.verticalMargin)
                 .arg(theme.cardTheme.horizontalMargin)
                 .arg(css(QColor(0, 0, 0, 31)));

    const DividerTheme &divider = theme.dividerTheme;
    // The divider's space includes the line: 16 less 1 leaves 15, split into 7 above and 8 below,
    // so an odd pixel goes below and the sum stays 16.
    const int above = (divider.space - divider.thickness) / 2;
    sheet += QStringLiteral("QFrame[frameShape=\"4\"] { border: none; border-top: %1px solid %2; min-height: 0px; "
                            "max-height: 0px; margin: %3px 0px %4px 0px; }\n")
                 .arg(divider.thickness)
                 .arg(css(divider.color))
                 .arg(above)
                 .arg(divider.space - divider.thickness - above);
    sheet += QStringLiteral("QProgressBar::chunk { background-color: %1; }\n").arg(css(theme.progressIndicatorColor));

    // A drop-down's arrow sits in the field's own outline, without the frame
    // of a native drop-down button.
    sheet += QStringLiteral("QComboBox::drop-down { border: none; background: transparent; width: 32px; }\n"
                            "QComboBox::down-arrow { image: url(:/assets/icons/arrow-drop-down.svg); width: 24px; "
                            "height: 24px; }\n");

    // Thin scroll bars without arrow buttons: 6 thick, corner radius 3.
    sheet +=
        QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 0px; border: none; }\n"
                       "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0px; border: none; }\n"
                       "QScrollBar::handle { background: %1; border-radius: 3px; }\n"
                       "QScrollBar::handle:vertical { min-height: 24px; }\n"
                       "QScrollBar::handle:horizontal { min-width: 24px; }\n"
                       "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
                       "background: none; }\n"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
            .arg(css(QColor(0, 0, 0, 90)));
    return sheet;
}

void AppTheme::apply(QApplication &app)
{
    installFontFamilies();
    const ThemeData &theme = lightTheme();
    // QApplication takes ownership of the style, which wraps the platform's default one as no base
    // is given.
    app.setStyle(new AppStyle);
    app.setPalette(palette(theme));
    // The style sheet sets no font family for buttons and fields, so they take theirs from here.
    QApplication::setFont(theme.textTheme.bodyMedium.font());
    app.setStyleSheet(styleSheet(theme));
}

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

// One text style: family, pixel size, weight, line height (a multiple of the
// size; 0 for the font's own), letter spacing in pixels and colour.
struct TextStyle {
    QString family;
    int size = 14;
    int weight = QFont::Normal;
    double height = 0;
    double letterSpacing = 0;
    QColor color;

    QFont font() const;
};

struct TextTheme {
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle headlineMedium;
    TextStyle titleMedium;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
};

struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
};

struct AppBarTheme {
    QColor backgroundColor;
    QColor foregroundColor;
    int elevation = 0;
    bool centerTitle = false;
    TextStyle titleTextStyle;
    int iconSize = 24;
    QColor iconColor;
};

// Raised, outlined and text buttons. An invalid colour is no fill or no border.
// A full-width button takes the width its layout gives it.
struct ButtonTheme {
    QColor backgroundColor;
    QColor foregroundColor;
    bool fullWidth = false;
    int minimumHeight = 0;
    int horizontalPadding = 0;
    int verticalPadding = 0;
    int radius = 0;
    int elevation = 0;
    QColor borderColor;
    double borderWidth = 0;
    TextStyle textStyle;
};

struct InputDecorationTheme {
    QColor fillColor;
    int contentPadding = 0;
    int radius = 0;
    QColor enabledBorderColor;
    QColor focusedBorderColor;
    int focusedBorderWidth = 1;
    QColor errorBorderColor;
    int focusedErrorBorderWidth = 1;
    TextStyle labelStyle;
    TextStyle hintStyle;
    // The label floats above the field while it has focus or content.
    bool floatingLabel = true;
    Qt::Alignment floatingLabelAlignment = Qt::AlignLeading;
};

struct CardTheme {
    int elevation = 0;
    int horizontalMargin = 0;
    int verticalMargin = 0;
    int radius = 0;
};

struct DividerTheme {
    QColor color;
    int space = 0;
    int thickness = 0;
};

struct IconTheme {
    int size = 24;
    QColor color;
};

struct ThemeData {
    ColorScheme colorScheme;
    QColor primaryColor;
    QColor scaffoldBackgroundColor;
    TextTheme textTheme;
    AppBarTheme appBarTheme;
    ButtonTheme elevatedButtonTheme;
    ButtonTheme outlinedButtonTheme;
    ButtonTheme textButtonTheme;
    InputDecorationTheme inputDecorationTheme;
    CardTheme cardTheme;
    DividerTheme dividerTheme;
    IconTheme iconTheme;
    QColor progressIndicatorColor;
};

// The application's light theme, applied once at start as palette, style
// sheet and fonts.
//
// Widgets take their part of the theme through dynamic properties:
// "variant" "outlined" or "text" on a QPushButton (raised otherwise);
// "error" true on a field in error; "textStyle" with a text style's name
// ("displayLarge" … "labelLarge") on a QLabel; "themeRole" "appBar",
// "appBarTitle" or "card" on a frame. A horizontal line frame is a divider.
class AppTheme {
public:
    static const ThemeData &lightTheme();
    static const AppBarTheme &appBarTheme();
    static const TextTheme &textTheme();
    static const ButtonTheme &elevatedButtonTheme();
    static const ButtonTheme &outlinedButtonTheme();
    static const ButtonTheme &textButtonTheme();
    static const InputDecorationTheme &inputDecorationTheme();
    static const CardTheme &cardTheme();

    // The theme's font families and the packaged families that serve them.
    static void installFontFamilies();
    // The packaged families that serve a theme family ("DMSans", …); any
    // other family alone.
    static QStringList servedFamilies(const QString &family);
    // A font of those families. Naming them, not the theme family, spares
    // each font's first use a search for a family that is not installed.
    static QFont font(const QString &family);

    static QPalette palette(const ThemeData &theme);
    static QString styleSheet(const ThemeData &theme);

    // Fonts, style, palette and style sheet of the light theme.
    static void apply(QApplication &app);
};

#include "modules/settings/language_sheet.h"

#include "platform/focus_place.h"
#include "shared/components/my_divider.h"

LanguageSheet::LanguageSheet(QList<LangModel> languages, RowBuilder buildRow, QWidget *parent)
    : QWidget(parent), _languages(std::move(languages)), _buildRow(std::move(buildRow)), _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("languageSheet"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    _column->setContentsMargins(0, 12, 0, 12);
    refresh();
}

void LanguageSheet::refresh()
{
    QWidget *old = _rows;
    const FocusPlace place = FocusPlace::of(old);
    _rows = new QWidget(this);
    auto *rows = new QVBoxLayout(_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype index = 0; index < _languages.size(); ++index) {
        if (index > 0)
            rows->addWidget(myDivider());
        rows->addWidget(_buildRow(_languages[index]));
    }
    _column->addWidget(_rows);
    if (old) {
        // The keyboard stays on the same row.
        _rows->setVisible(isVisible());
        place.restoreIn(_rows);
        // A row may be the one whose tap led here: let it finish first.
        old->hide();
        old->deleteLater();
    }
}

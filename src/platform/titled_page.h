#pragma once

#include "platform/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

// A page with an app bar holding its title and, when the page was pushed
// over another, a back button; the body below is the page's own.
class TitledPage : public QWidget {
    Q_OBJECT
public:
    explicit TitledPage(const QString &title, QWidget *parent = nullptr);

    QString title() const { return _title->text(); }
    void setTitle(const QString &title) { _title->setText(title); }
    QToolButton *backButton() const { return _back; }
    QVBoxLayout *body() const { return _body; }
    // Puts the page's own bar in place of the plain one; the page takes it over.
    void setAppBar(QWidget *bar);
    // Shows the picture before the title, the two centred together.
    void setTitleIcon(const QPixmap &icon);
    // An icon button at the end of the plain bar, in the bar's icon style.
    QToolButton *addAction(MaterialIcon::Glyph glyph, const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_bar;
    QLabel *_title;
    QToolButton *_back;
    QHBoxLayout *_actions;
    QSpacerItem *_balance;
    QVBoxLayout *_body;
};

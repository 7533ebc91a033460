#pragma once

#include "shared/components/selection_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

// A tappable box listing the names of the selected ids, one per line, or
// the hint ("Select " and the label); a tap opens the tick dialog titled
// with the label.
class MultiChoiceField : public QWidget {
    Q_OBJECT
public:
    MultiChoiceField(const QString &label, const QPixmap &icon, QWidget *parent = nullptr);

    QString label() const { return _label; }
    // The text shown while nothing is selected.
    void setHint(QString hint);
    // The tick dialog's look; its title stays the label.
    void setDialogOptions(SelectionDialogOptions options);
    const QList<ChoiceItem> &items() const { return _items; }
    void setItems(QList<ChoiceItem> items);
    const QStringList &selectedIds() const { return _selected; }
    void setSelectedIds(QStringList ids);
    QString shownText() const;
    bool showsHint() const { return _selected.isEmpty(); }

    // Opens the tick dialog and takes its selection when "Done" closed it.
    QCoro::Task<> choose();

signals:
    void selectionChanged(const QStringList &ids);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _show();

    QString _label;
    QString _hint;
    SelectionDialogOptions _dialog;
    QList<ChoiceItem> _items;
    QStringList _selected;
    QLabel *_text;
};

#pragma once

#include <QWidget>

#include <functional>
#include <optional>

// The dark bar of the details screens: the back arrow puts the screen that
// the back target builds in place of this one; the edit icon pushes the edit screen.
class DetailsAppBar : public QWidget {
    Q_OBJECT
public:
    // showEdit: none means shown.
    DetailsAppBar(std::function<QWidget *()> editScreen, std::function<QWidget *()> backTarget, const QString &title,
                  std::optional<bool> showEdit = std::nullopt, QWidget *parent = nullptr);

private:
    void _replaceRoute();

    std::function<QWidget *()> _editScreen;
    std::function<QWidget *()> _backTarget;
};

// The dark bar of the create and edit forms: the back arrow pops the form.
class EditAppBar : public QWidget {
    Q_OBJECT
public:
    explicit EditAppBar(const QString &title, QWidget *parent = nullptr);
};

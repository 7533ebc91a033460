#pragma once

#include "modules/home/home_carousel.h"
#include "modules/home/home_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DashboardWidget;
class QVBoxLayout;

// The screens that the dashboard opens; the home screen supplies them.
struct HomeDashboardBuilders {
    std::function<QWidget *()> ticketList;
    std::function<QWidget *()> taskList;
    std::function<QWidget *()> customerTicketList;
    std::function<QWidget *()> profile;
};

// The home screen's body: the header with the avatar and the user's name,
// the title, the staff cards or the customer panel, and blank space at the end.
class HomeDashboardView : public QWidget {
    Q_OBJECT
public:
    HomeDashboardView(const HomeController &controller, HomeDashboardBuilders builders, QWidget *parent = nullptr);

    // Redraws from the controller, the stored name, role and permissions.
    void refresh();

    // The staff cards in order: tickets, then tasks, as they are permitted.
    QList<DashboardWidget *> staffCards() const;
    // The cards' carousel at 1200 px and below; none when the cards stand in a row.
    HomeCarousel *staffCarousel() const { return _staffCarousel; }
    // The customer's image carousel; none in the single-image form.
    HomeCarousel *imageCarousel() const { return _imageCarousel; }

    int carouselIndex() const { return _carouselIndex; }
    static QWidget *_buildPlaceholderAvatar(int size);

signals:
    void carouselIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildHeader();
    QWidget *_buildStaffCards();
    QWidget *_buildCustomerPanel();
    QWidget *_buildImageCarousel(const QStringList &paths, const QString &storageUrl);
    bool _wide() const;
    void _fitCards();

    const HomeController &_controller;
    HomeDashboardBuilders _builders;
    QVBoxLayout *_layout;
    QList<QPointer<DashboardWidget>> _cards;
    QPointer<HomeCarousel> _staffCarousel;
    QPointer<HomeCarousel> _imageCarousel;
    QPointer<QWidget> _staffSection;
    bool _builtWide = false;
    bool _customerCardShown = false;
    int _carouselIndex = 0;
};

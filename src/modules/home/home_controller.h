#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One bar of a yearly chart: the year as text and its total.
struct ModelData {
    QString year;
    int total = 0;
};

// A chart series: its identifier, its colour and its bars in year order.
struct ChartSeries {
    QString id;
    QColor color;
    QList<ModelData> data;
};

// The "new" and "overDue" counts of a module; a missing count is 0.
struct OverviewCounts {
    int newCount = 0;
    int overDue = 0;
};

// The home screen's data: what its start work loads and its dashboard shows.
struct HomeController {
    std::optional<QString> token;
    std::optional<QString> userImage;
    QString baseUrl;
    QString storageUrl;

    bool activeChat = false;
    bool activeNotification = false;
    bool phoneEnabled = false;

    QString customerId;
    std::optional<QString> organizationLogo;
    QStringList carouselImages;
    QStringList defaultImages{QStringLiteral("assets/images/home/1.jpeg"),
                              QStringLiteral("assets/images/home/2.jpg"),
                              QStringLiteral("assets/images/home/3.jpg")};

    OverviewCounts ticketsOverview;
    OverviewCounts tasksOverview;
    OverviewCounts ticketStatusCounts;

    QList<ChartSeries> seriesTicketList;
    QList<ChartSeries> seriesTasksList;

    // Registry entries {"dataKey": key, "lastUpdated": null}.
    Json::Array modules;
};

#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

// The home dashboard with sample counts and charts: the staff cards with the
// bottom bar, or the customer panel with the given server pictures.
std::unique_ptr<QWidget> staffDashboard();
std::unique_ptr<QWidget> customerDashboard(const QStringList &images);
// The gauge alone, at a quarter and at full.
std::unique_ptr<QWidget> gaugeGallery();

#pragma once

#include <QComboBox>

#include <functional>

// The main window's company box. Other stations create and delete companies
// of the same data folder at any time: the box asks `refill` for the
// companies there are each time the clerk opens its list.
class CompanyBox : public QComboBox {
    Q_OBJECT
public:
    explicit CompanyBox(QWidget* parent = nullptr);
    void setRefill(std::function<void()> refill) { refill_ = std::move(refill); }
    void showPopup() override;

private:
    std::function<void()> refill_;
};

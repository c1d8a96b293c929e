#pragma once

#include <QDialog>
#include <QStyle>

class QLabel;
class QPushButton;

// The box of a long notice (the access notice every start shows): its icon,
// its text wrapped beside it and OK below, laid out as the screen's message
// boxes are, so the clerk sees the box they know. Return, Escape and the
// window's close all answer OK, the notice's only answer. To assistive tools
// it is an alert, as a message box is, and says so when it shows.
//
// The box takes its width at once (a long text ends wrapped in a box of half
// the screen's width, at most 500 pixels) and its text's height from one
// layout at that width; nothing lays the text out again to find a size (a
// box that tries sizes lays a long text out some sixty times). It stands in
// the middle of the screen: it comes up while the main window is still being
// placed.
class NoticeBox : public QDialog {
    Q_OBJECT
public:
    NoticeBox(QStyle::StandardPixmap icon, const QString& title, const QString& text, QWidget* parent);

    QString text() const;

    QLabel* lblIcon = nullptr;
    QLabel* lblText = nullptr;
    QPushButton* OkBtn = nullptr;

public slots:
    // Any close of the notice is its OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

#pragma once

#include <QMessageBox>

// A message box for a long notice (the access notice every start shows)
// that lays its text out once.
//
// QMessageBox finds its size by laying the text out with and without
// wrapping, each time it is shown or its layout is asked for: some sixty
// layouts of the access notice, a fifth of a start's work. A long text
// always ends wrapped in a box of half the screen's width, at most 500
// pixels wide; this box takes that width at once and the text's height from
// one layout at it. It stays a QMessageBox (its text, icon, buttons, keys and
// look are QMessageBox's): only the label showing the text is one that keeps
// its size, in the place of the box's own label, which holds the text hidden.
class NoticeBox : public QMessageBox {
public:
    NoticeBox(Icon icon, const QString& title, const QString& text, QWidget* parent);

protected:
    // Centred on the screen once its size is settled: the notice comes up at
    // the start, before the main window has its place.
    void showEvent(QShowEvent* event) override;
};

#include "shell/mainwindow/NoticeBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>

namespace {

// A word-wrapped label of a fixed size: the layouts ask it for its size
// without laying its text out again.
class FixedSizeLabel : public QLabel {
public:
    explicit FixedSizeLabel(QWidget* parent) : QLabel(parent) {}
    void fix(QSize size) {
        size_ = size;
        updateGeometry();
    }
    // One layout of the text at `width`: the height it takes.
    int textHeight(int width) const { return QLabel::heightForWidth(width); }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return false; }

private:
    QSize size_;
};

// The width QMessageBox gives a box whose text must wrap.
int wrappedBoxWidth(const QWidget* box) {
    const QScreen* screen = box->screen();
    return screen ? qMin(screen->availableGeometry().width() / 2, 500) : 500;
}

} // namespace

NoticeBox::NoticeBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {
    auto* own = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int index = own && grid ? grid->indexOf(own) : -1;
    if (index < 0)
        return; // a QMessageBox of another make: it sizes itself
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);

    auto* shown = new FixedSizeLabel(this);
    shown->setTextFormat(own->textFormat());
    shown->setTextInteractionFlags(own->textInteractionFlags());
    shown->setAlignment(own->alignment());
    shown->setOpenExternalLinks(own->openExternalLinks());
    shown->setWordWrap(true);
    shown->setText(own->text());
    own->hide();
    grid->addWidget(shown, row, column, rows, columns);

    // What the box needs beside the text, measured with the text at a probe
    // width that surely outweighs the buttons below it.
    const int boxWidth = wrappedBoxWidth(this);
    const int probe = boxWidth / 2;
    shown->fix(QSize(probe, 0));
    grid->activate();
    const int beside = grid->totalMinimumSize().width() - probe;
    const int width = boxWidth - beside;
    shown->fix(QSize(width, shown->textHeight(width)));
}

#include "shell/mainwindow/NoticeBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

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
    // The height the text takes at `width`. A label that shows its text
    // through a text document (selectable or rich text) lays the whole
    // document out three times whenever it measures and again at each size
    // it is given; the text is measured here by one layout of a document set
    // up as the label sets up its own, so the label lays it out only to paint.
    int textHeight(int width) const {
        if (!showsPlainTextInDocument())
            return QLabel::heightForWidth(width);
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        document.setDefaultFont(font());
        QTextOption option = document.defaultTextOption();
        option.setAlignment(alignment());
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        document.setDefaultTextOption(option);
        document.setDocumentMargin(0);
        document.setTextWidth(width);
        document.setPlainText(text());
        return qCeil(document.size().height());
    }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return false; }

private:
    // QLabel's own rule for a text it shows through a document; the box's
    // text is plain text, so only the interaction can call for one.
    bool showsPlainTextInDocument() const {
        const bool plain = textFormat() == Qt::PlainText ||
                           (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
        const bool interactive =
            (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) ||
            focusPolicy() != Qt::NoFocus;
        return plain && interactive && margin() == 0 && indent() <= 0 && frameWidth() == 0;
    }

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

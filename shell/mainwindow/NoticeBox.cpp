#include "shell/mainwindow/NoticeBox.h"

#include "shell/mainwindow/WindowFit.h"

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <memory>

namespace {

// A word-wrapped label of a fixed size: the layouts ask it for its size
// without laying its text out again.
//
// A label that shows its text through a text document (a selectable or rich
// text) lays the whole document out three times whenever it measures, again
// at each size it is given and three times more to paint. This one lays its
// plain text out once, in a document set up as QLabel sets up its own, takes
// its height from it and paints it as QLabel paints its own; a selection the
// clerk makes is QLabel's to lay out and draw.
class FixedSizeLabel : public QLabel {
public:
    explicit FixedSizeLabel(QWidget* parent) : QLabel(parent) {}
    void fix(QSize size) {
        size_ = size;
        updateGeometry();
    }
    // The height the text takes at `width`, from its one layout at it.
    int textHeight(int width) {
        if (!showsPlainTextInDocument())
            return QLabel::heightForWidth(width);
        laidOut_ = std::make_unique<QTextDocument>();
        laidOut_->setUndoRedoEnabled(false);
        laidOut_->setDefaultFont(font());
        QTextOption option = laidOut_->defaultTextOption();
        option.setAlignment(alignment());
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        laidOut_->setDefaultTextOption(option);
        laidOut_->setDocumentMargin(0);
        laidOut_->setTextWidth(width);
        laidOut_->setPlainText(text());
        laidOutFont_ = font();
        laidOutText_ = text();
        return qCeil(laidOut_->size().height());
    }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!laidOut_ || hasSelectedText() || size() != size_ || font() != laidOutFont_ || text() != laidOutText_ ||
            int(laidOut_->textWidth()) != contentsRect().width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOption style;
        style.initFrom(this);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = style.palette;
        if (foregroundRole() != QPalette::Text && isEnabled())
            context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
        // Placed in the label as QLabel places its document.
        const QRect area = contentsRect();
        const qreal height = laidOut_->size().height();
        qreal top = 0;
        if (alignment() & Qt::AlignVCenter)
            top = qMax((area.height() - height) / 2, qreal(0));
        else if (alignment() & Qt::AlignBottom)
            top = qMax(area.height() - height, qreal(0));
        const QRect shown = QRectF(area.x(), area.y() + top, area.width(), area.height()).toAlignedRect();
        painter.translate(shown.topLeft());
        painter.setClipRect(shown.translated(-shown.topLeft()));
        laidOut_->documentLayout()->draw(&painter, context);
    }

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
    std::unique_ptr<QTextDocument> laidOut_;
    QFont laidOutFont_;
    QString laidOutText_;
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

void NoticeBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    CentreOnScreen(this);
}

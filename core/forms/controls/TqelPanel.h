#pragma once

#include <QFrame>
#include <QPointer>

// A flat panel with a single border that passes clicks to a focus control and
// lays its children out by their alignment (top children in child order,
// bottom in reverse order, then left, right in reverse order, then client).
class TqelPanel : public QFrame {
    Q_OBJECT
public:
    enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient };

    explicit TqelPanel(QWidget* parent = nullptr);

    QWidget* qelFocusControl() const { return focusControl_.data(); }
    void setQelFocusControl(QWidget* control) { focusControl_ = control; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    // A child's alignment inside the panel.
    static void setChildAlign(QWidget* child, Align align);
    static Align childAlign(const QWidget* child);

    // After building: a caption that does not start with a blank gets one
    // blank before and one after.
    void Loaded();
    // Lays the aligned children out over the client rectangle.
    void AlignControls();
    // Focuses the focus control (when it can take the focus), then clicked().
    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> focusControl_;
    QString caption_ = QStringLiteral(" ");
};

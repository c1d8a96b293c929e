#pragma once

class QWidget;

// The layouts of the Renewal/Sub, Duplicate and Address Change pages, laid
// over the widgets the window generated from the registry: the groups side
// by side (what is renewed on the left, who and where on the right), the
// page's own boxes moved into the group they belong to, each inventory
// button beside its number, and the captions the clerk reads.
class RenewalPagesLayout {
public:
    // Before the binder binds the widgets.
    static void Arrange(QWidget* window);
};

#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

// How each page of the entry form is laid out, as data: the page's group
// boxes and panels in three columns (or across the page above them), each
// with its rows in the order a clerk reads and fills them. The window builds
// every page from this table (PageLayoutBuilder) and chains the tab order
// through it, so a control added to a page file only needs its place here.
//
// A row holds one or more cells separated by blanks; a cell is one control
// with its caption beside it, or controls joined by "+": the first one takes
// the caption, the others stand right of it on the same line (a look-up or
// "CHG" button). A label control first in a cell is the caption of the
// control after it (its text changes with the deal). A cell naming a group
// box lays that box, with its own rows, across the row. A row starting with
// "^" holds one control whose caption stands above it, the control across
// the whole width of its box (a list whose choices are longer than the
// column beside a caption leaves room for).
//
// Every block lists the children of its container as the control registry
// has them (the parent column of the page files), so the screen, the rules
// and the validation agree on which box a control sits in.
namespace PageLayout {

enum class Place {
    Header,  // across the page, above the columns
    Left,
    Middle,
    Right,
    Inside,  // a group box laid out in a row of its parent's block
};

struct Block {
    QString container; // a group box or panel of the page, or the page's sheet for its loose controls
    Place place;
    QStringList rows;
};

struct Page {
    EntryPage page;
    QList<Block> blocks; // in reading order: the header, then the columns left to right, each top down
};

const QList<Page>& all();
// The layout of a page; nullptr for the window frame.
const Page* of(EntryPage page);
// The block of a container; nullptr when the container has none.
const Block* blockOf(EntryPage page, const QString& container);

// The cells of a row, each the names of its controls.
QList<QStringList> cells(const QString& row);
// Whether the row's control has its caption above it ("^").
bool captionAbove(const QString& row);
// The page's controls in reading order, the controls of a group box laid
// across a row where the row names it. Containers themselves are left out.
QStringList readingOrder(EntryPage page);
// The controls of one block of the page in reading order (as readingOrder
// lists them); empty when the page has no such block.
QStringList readingOrder(EntryPage page, const QString& container);

} // namespace PageLayout

/*
 * Owns the marks and the part, and is the part's window.
 */
#pragma once

#include "acyclic/TMarks.h"
#include "acyclic/TPart.h"

class TWindow : private TPart::Window {
public:
    TWindow() : part(*this, marks) {}

private:
    void Refresh() override {}
    TMarks marks;
    TPart part;
};

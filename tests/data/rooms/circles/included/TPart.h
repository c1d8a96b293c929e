/*
 * Refers to its window by reference, so a forward declaration is enough.
 */
#pragma once

#include "included/TShared.h"

class TWindow;

class TPart {
public:
    explicit TPart(TWindow& window) : window_(window) {}
    void Clicked();

private:
    TWindow& window_;
};

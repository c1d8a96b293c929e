/*
 * Owns a part that refers back to the window holding it.
 */
#pragma once

#include "TPart.h"
#include "included/TShared.h"

class TWindow {
public:
    void Refresh();
    TPart part{*this};
};

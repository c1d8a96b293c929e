/*
 * Owns a part and hands it a reference to itself.
 */
#pragma once

#include "declared/TPart.h"

class TWindow {
public:
    TPart part{*this};
};

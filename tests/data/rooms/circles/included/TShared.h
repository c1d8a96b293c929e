/*
 * Holds one integer, rows, that starts at zero.
 */
#pragma once

struct TShared {
    int rows = 0;
};

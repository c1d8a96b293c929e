/*
 * Gives the part and the window a small class to share.
 */
#pragma once

class TMarks {
public:
    void Clear() {}
};

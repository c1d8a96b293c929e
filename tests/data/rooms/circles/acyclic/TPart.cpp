/*
 * Clears the marks, then refreshes the window through its interface.
 */
#include "acyclic/TPart.h"

#include "acyclic/TMarks.h"
#include "platform/Clock.h"

void TPart::Clicked() {
    marks_.Clear();
    window_.Refresh();
}

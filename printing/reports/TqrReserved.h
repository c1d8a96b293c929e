#pragma once

#include "printing/hub/TPrintoutForm.h"

// The reserved transaction report (report kind 12): the deals of the
// caller's query (reserved deals) with their owner, customer number and
// stock number, under a title band printed once.
class TqrReserved : public TPrintoutForm {
public:
    explicit TqrReserved(TdmReport& hub);
};

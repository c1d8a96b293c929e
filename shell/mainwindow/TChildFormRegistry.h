#pragma once

#include "core/MainWindowServices.h"

#include <cstdint>

// Which child windows are open, and whether the company may be switched: any
// open child window but the inventory list locks the company box and the
// log-on command.
class TChildFormRegistry {
public:
    // False when a window of that kind is open already; otherwise marks it open.
    bool ChildFormOpening(ChildKind kind);
    // False when that kind was not open; otherwise marks it closed.
    bool ChildFormClosed(ChildKind kind);
    bool IsOpen(ChildKind kind) const { return (open_ >> int(kind)) & 1u; }
    std::uint8_t OpenChildForms() const { return open_; }
    void SetOpenChildForms(std::uint8_t set) { open_ = set; }
    // The company box and "&Logon as New User" are enabled.
    bool CompanySwitchAllowed() const { return (open_ & ~(1u << int(ChildKind::InventoryList))) == 0; }

private:
    std::uint8_t open_ = 0;
};

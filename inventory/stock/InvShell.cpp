#include "inventory/InvShell.h"

InvShell& InvHooks() {
    static InvShell hooks;
    return hooks;
}

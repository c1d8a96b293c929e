/*
 * Keeps one hook set for the whole program, empty until hooks are registered.
 */
#include "inventory/stock/InvShell.h"

InvShell& InvHooks() {
    static InvShell hooks;
    return hooks;
}

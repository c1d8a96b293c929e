#include "core/CoreHooks.h"

CoreHooks& Hooks() {
    static CoreHooks hooks;
    return hooks;
}

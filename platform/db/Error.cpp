#include "platform/db/Error.h"

#include "platform/db/RowWriteListener.h"

#include <algorithm>
#include <vector>

namespace db {

namespace {

std::vector<RowWriteListener*>& rowWriteListeners()
{
    static std::vector<RowWriteListener*> listeners;
    return listeners;
}

} // namespace

void addRowWriteListener(RowWriteListener* listener)
{
    rowWriteListeners().push_back(listener);
}

void removeRowWriteListener(RowWriteListener* listener)
{
    auto& all = rowWriteListeners();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

bool anyRowWriteListener()
{
    return !rowWriteListeners().empty();
}

void tellRowWriteListeners(const RowWrite& write)
{
    const std::vector<RowWriteListener*> listeners = rowWriteListeners();
    for (RowWriteListener* listener : listeners) {
        const auto& now = rowWriteListeners();
        if (std::find(now.begin(), now.end(), listener) != now.end())
            listener->rowWritten(write);
    }
}

} // namespace db

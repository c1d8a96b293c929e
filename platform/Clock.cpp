#include "platform/Clock.h"

namespace plat {

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
const SystemClock systemClock;
const Clock* installed = nullptr;
} // namespace

const Clock& clock() { return installed ? *installed : systemClock; }

void setClock(const Clock* impl) { installed = impl; }

} // namespace plat

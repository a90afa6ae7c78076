#pragma once

#include "platform/BusyCursor.h"

namespace zl {

// The hourglass as the application's override cursor.
class QtBusyCursor final : public IBusyCursor {
public:
    void Show() override;
    void Restore() override;
};

} // namespace zl

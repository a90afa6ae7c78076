#pragma once

#include "model/FObject.h"
#include "traces/Format.h"

namespace zl {

// The sixteen scale records of a trace, member i being the scale of display
// format i, each starting from its format's default.
class TFormatList final : public TFContainer {
public:
    explicit TFormatList(TFObject* owner);

    // The scale of format `index`; an index outside 0..15 is taken as the
    // nearest format, so nothing reads outside the table.
    TFormat* GetFormat(int index) const;

protected:
    void Init() override {}
    void BeforeAdd(TFObject*) override {}
};

} // namespace zl

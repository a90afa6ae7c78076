#pragma once

namespace zl {

class IKeyTargets;
class ISoftKeyView;
class TKeyHandlers;

// The trigger keys (hold, single, continuous; internal, external, bus; RF
// output) and the status cells that follow the scanner: sweep state,
// overload and temperature. The handlers call one setter of the scanner;
// its change event runs UpdateTriggerButtons. None of them leaves its page.
class TTriggerKeys {
public:
    TTriggerKeys(IKeyTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    // Registers every handler of the family under its key-table name.
    void Register(TKeyHandlers& handlers);

    // Rewrites the keys and the three cells from the scanner.
    void UpdateTriggerButtons();

private:
    IKeyTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl

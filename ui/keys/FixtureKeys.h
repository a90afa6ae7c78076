#pragma once

namespace zl {

class IKeyTargets;
class ISoftKeyView;
class TKeyHandlers;

// The corrections between the measured points and the formatted trace
// (electrical delay, also as an electrical length, phase offset, smoothing
// and conversion) on the active trace, and the fixture simulation (port
// impedance conversion, de-embedding and embedding networks) on the active
// channel's range. The handlers only call setters: the range's change
// event refreshes the fixture keys with the stimulus keys, the response
// refresh the trace keys.
class TFixtureKeys {
public:
    TFixtureKeys(IKeyTargets& targets, ISoftKeyView& view) : targets_(targets), view_(view) {}

    // Registers every handler of the family under its key-table name.
    void Register(TKeyHandlers& handlers);

private:
    void RegisterTraceKeys(TKeyHandlers& handlers);
    void RegisterFixtureKeys(TKeyHandlers& handlers);
    // The open dialog of a network file; the chosen name, or none.
    void ChooseNetworkFile(int port, bool embedding);

    IKeyTargets& targets_;
    ISoftKeyView& view_;
};

} // namespace zl

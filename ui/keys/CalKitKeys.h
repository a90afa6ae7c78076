#pragma once

namespace zl {

class ISoftKeyView;
class TKeyHandlers;
class UiServices;

// The kit keys: the current kit, its restore, the editor of the shown
// standard (label, type, model coefficients, offset, data file) and the
// system impedance. Values are kept in SI units and shown scaled. The kit
// module's change event runs UpdateCalKitButtons.
class TCalKitKeys {
public:
    // `ui` is read on every use (the window sets it after creation).
    TCalKitKeys(ISoftKeyView& view, UiServices* const& ui) : view_(view), ui_(ui) {}

    void Register(TKeyHandlers& handlers);
    void UpdateCalKitButtons();

private:
    void ChooseTouchstoneFile();

    ISoftKeyView& view_;
    UiServices* const& ui_;
};

} // namespace zl

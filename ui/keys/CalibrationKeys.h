#pragma once

namespace zl {

struct CalRefusal;
class ISoftKeyView;
class TKeyHandlers;
class UiServices;

// The calibration keys: the standard keys start a calibration run, the
// Apply keys compute the user (or factory) set's terms, Cancel forgets the
// measured standards, and the user and system correction switches. The
// calibrator's change event runs UpdateCalibrationButtons.
class TCalibrationKeys {
public:
    // `ui` tells why an Apply was refused (null: nobody is told).
    TCalibrationKeys(ISoftKeyView& view, UiServices* const& ui) : view_(view), ui_(ui) {}

    // Registers every handler of the family under its key-table name.
    void Register(TKeyHandlers& handlers);

    // Checks the standard keys by what is measured, enables Apply and
    // Cancel by what their method needs, and rewrites the switches, the
    // serial number and the correction cells.
    void UpdateCalibrationButtons();

private:
    // The message box of an Apply whose terms could not be computed.
    void TellRefusal(const CalRefusal& refusal);

    ISoftKeyView& view_;
    UiServices* const& ui_;
};

} // namespace zl

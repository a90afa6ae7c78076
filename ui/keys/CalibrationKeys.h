#pragma once

namespace zl {

class ISoftKeyView;
class TKeyHandlers;

// The calibration keys: the standard keys start a calibration run, the
// Apply keys compute the user (or factory) set's terms, Cancel forgets the
// measured standards, and the user and system correction switches. The
// calibrator's change event runs UpdateCalibrationButtons.
class TCalibrationKeys {
public:
    explicit TCalibrationKeys(ISoftKeyView& view) : view_(view) {}

    // Registers every handler of the family under its key-table name.
    void Register(TKeyHandlers& handlers);

    // Checks the standard keys by what is measured, enables Apply and
    // Cancel by what their method needs, and rewrites the switches, the
    // serial number and the correction cells.
    void UpdateCalibrationButtons();

private:
    ISoftKeyView& view_;
};

} // namespace zl

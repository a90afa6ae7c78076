#pragma once

namespace zl {

class TCall;
class TCalibratorModule;
class TMeasurement;

// The active trace of the call's channel; error 202 when it has none.
TMeasurement& ActiveTrace(TCall& c);

// The application's calibrator; error 0 when there is none.
TCalibratorModule& RequireCalibrator();

} // namespace zl

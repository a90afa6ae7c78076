#pragma once

#include "model/FPoint.h"
#include "model/ReceiverIndices.h"

namespace zl {

class TRange;

// Which of the three receiver values of a reply is A, B and R: the device's
// indices when they name three different values, else the model's own.
struct TReplyReceivers {
    int a = kReflectionReceiver;
    int b = kTransmissionReceiver;
    int r = kReferenceReceiver;
};
TReplyReceivers ReplyReceivers();

// The one place a reading is corrected, as it arrives and whenever the
// corrections in force change: what point i of `range` (at `frequency`,
// MHz) shows of `reading`, whose values came from the receivers `rx`, under
// the calibrator's corrections now (ScannerCalibrator; none installed: the
// reading as it is). The ratios get
// the factory correction, which the frequency-offset mode skips, then the
// user correction; the magnitudes the user calibration's receiver
// normalisation. A range with its user correction off (one measuring
// standards) shows the ratios with the factory correction alone and the
// magnitudes as read.
TCorrectedReading CorrectReading(const TRange& range, int i, double frequency, const TPointReading& reading,
                                 const TReplyReceivers& rx);

// After the corrections in force changed: every point of `range` that holds
// a reading shows it corrected anew and simulated anew, and the range raises
// OnPointsChange; nothing is measured anew. A range without a reading stays
// as it is and raises nothing.
void CorrectReadingsAnew(TRange& range);

} // namespace zl

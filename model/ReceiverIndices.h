#pragma once

namespace zl {

// Which of the three receiver values of a point reply is which, for the one
// analyzer model (the device copies them into its fields).
constexpr int kReflectionReceiver = 0;   // port 1, receiver A
constexpr int kTransmissionReceiver = 1; // port 2, receiver B
constexpr int kReferenceReceiver = 2;    // receiver R

} // namespace zl

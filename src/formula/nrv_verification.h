#pragma once

#include <QString>

namespace heheng {

// The start-up demonstration of how the label values, the energy and the
// NRV% are computed, as the text written to standard output ("\n" line ends).
QString nrv_verification_text();

// Writes nrv_verification_text() to standard output.
void verify_nrv_calculation();

}  // namespace heheng

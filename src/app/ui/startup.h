#pragma once

class QApplication;

namespace heheng {

// The whole start sequence: the calculation printout, the account check, the
// login and the main window. Returns the exit status.
int run_start_sequence(QApplication& app);

}  // namespace heheng

#pragma once

#include <vector>

class QTableView;

namespace heheng {

// Gives a view's columns their initial widths and, as the view grows, shares
// the extra width out in proportion, never below `minimum` pixels.
void install_proportional_columns(QTableView* view, const std::vector<int>& widths, int minimum);

}  // namespace heheng

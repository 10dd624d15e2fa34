#pragma once

#include <QString>
#include <vector>

#include "common/number.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// Rules of the formula workbench that need no window: the keystroke filter
// of the output-weight field, the totals of the redraw and the 100 g
// plausibility check.

// The largest amount in grams that one line of a formula takes, from the
// amount dialog, the picker and the formula import alike (the amount itself
// is accepted). Larger amounts are refused with "用量不能超过100000g".
constexpr double kMaxLineAmount = 100000.0;

// The keystroke filter of the output-weight field, given the whole text the
// field would hold after the edit: the empty text; digits followed by one
// "."; "." followed by digits; digits with at most one "." that read as a
// number above 0. Everything else (signs, blanks, letters, a second ".",
// "0", "00", "0.0") is refused.
bool accepts_output_weight_text(const QString& text);

// The input total and the output weight after a redraw of the current
// formula.
struct RedrawTotals {
    Number input;
    Number output;
};

// The totals rule of the redraw: the output weight moves by the same grams
// as the input total, so the process loss stays as the user set it; it is
// then bounded by the new input total above and 0 below, and an output of
// exactly 0 becomes the new input total. `old_input_text` is the shown input
// total, `old_output_text` the output-weight field (empty, "." or unreadable
// counts as 0), `new_input` the sum of the lines' amounts.
RedrawTotals redraw_totals(const QString& old_input_text, const QString& old_output_text,
                           const Number& new_input);

// Result of the 100 g plausibility check: protein + fat + carbohydrate per
// 100 g of output (unrounded) plus the sodium in grams rounded to a whole
// number, half to even. The check fails when the sum is above 100.
struct Per100gPlausibility {
    bool passed = true;
    double sum = 0.0;
};

// The check for the lines' totals (sums of the lines' label values) of
// protein, fat, carbohydrate (g) and sodium (mg), input total A and output
// weight O, both above 0.
Per100gPlausibility check_100g_plausibility(double protein_total, double fat_total, double carbohydrate_total,
                                            double sodium_total, double input_total, double output_weight);

// Title and text of the error box of a failed plausibility check.
QString plausibility_title();
QString plausibility_message(double sum);

}  // namespace heheng

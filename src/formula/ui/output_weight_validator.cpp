/*
 * Limits typing in the output-weight field to texts the workbench rules accept, and lets the
 * program write past that limit.
 */
#include "formula/ui/output_weight_validator.h"

#include <QLineEdit>

#include "formula/workbench_rules.h"

namespace heheng {

QValidator::State OutputWeightValidator::validate(QString& input, int&) const {
    // Never Intermediate: the rule must therefore also accept the unfinished texts that occur
    // while typing.
    return accepts_output_weight_text(input) ? Acceptable : Invalid;
}

void set_output_weight_text(QLineEdit* field, const QString& text) {
    const QValidator* validator = field->validator();
    field->setValidator(nullptr);
    field->setText(text);
    // The same validator goes back on; the field does not own it, so taking it off did not delete
    // it.
    field->setValidator(validator);
}

}  // namespace heheng

#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace heheng {

// The keystroke filter of the output-weight field.
class OutputWeightValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Puts a text of the program into the output-weight field, unfiltered. A
// QLineEdit refuses an edit only when the text before it passed the
// validator; the program's texts "0" and "0.0" do not, so written with a
// plain setText they would let the next refused keystrokes ("-", letters)
// through. Written here, the field takes the text as one that passed.
void set_output_weight_text(QLineEdit* field, const QString& text);

}  // namespace heheng

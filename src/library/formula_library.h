#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ingredients/ingredient_table.h"
#include "library/formula_store.h"

namespace heheng {

// The stored formulas and their file (formulas.txt): reading it, and every
// write of it. A change is written at once; when the write fails, the
// records it touched are put back, so that the store stays what the file
// holds. A file that could not be read is set aside before it is replaced.
class FormulaLibrary : public QObject {
    Q_OBJECT

public:
    explicit FormulaLibrary(QString file, QObject* parent = nullptr);

    const QString& file() const { return file_; }
    const FormulaStore& store() const { return store_; }

    // Reads the file into the store; answers why it could not be read (the
    // store then stays as it was, marked to be set aside), or an empty text.
    QString load();
    // The same over the file as already read.
    QString load(const FileContents& file);
    // Writes the whole store; the error text when the write failed.
    std::optional<QString> save();
    // Makes a change of the records under `names` (every name the change may
    // add, replace or remove) and writes the store; when the write fails,
    // those records are put back and the error text is the answer.
    std::optional<QString> change(const QStringList& names, const std::function<void(FormulaStore&)>& edit);
    // Gives every line of `food_name` in the stored formulas the ingredient
    // copy `copy` and figures computed from it, and writes the store. Answers
    // the names of the changed formulas; none when the write failed (the
    // formulas are then put back and *error tells why).
    QStringList update_with_ingredient(const QString& food_name, const FieldMap& copy,
                                       std::optional<QString>* error);

signals:
    // The store was read, or a change of it was written.
    void changed();

private:
    QString file_;
    FormulaStore store_;
};

}  // namespace heheng

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "common/text_file.h"
#include "ingredients/foreign_encoded_table.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The ingredient table and its file (swyycf.txt): reading it, and every
// write of it. A file that could not be read is marked unreadable and set
// aside before it is first overwritten; each change is written after a
// per-write copy of the file, and a change whose write fails is taken back,
// so that the table and the file agree.
class IngredientRepository : public QObject {
    Q_OBJECT

public:
    explicit IngredientRepository(QString file, QObject* parent = nullptr);

    const QString& file() const { return file_; }
    const IngredientTable& table() const { return table_; }
    // True when the table came from a file that could not be read (or the
    // file on disk could not be read again): the file is set aside before
    // it is next overwritten.
    bool unreadable() const { return unreadable_; }

    // The data load of start-up and refresh: an absent file gives the empty
    // table. A file that cannot be read leaves the table as it is and answers
    // why (a file of nothing but line breaks, as deleting all records leaves
    // it, loads as the empty table without a reason). Empty: read. A file
    // that reads as the table in another encoding is held for convert().
    QString load();
    // The same over the file as already read.
    QString load(const FileContents& file);
    // Reads the file again when the workbench is opened; a file that cannot
    // be read leaves the table as it is. True when the table now holds other
    // contents than before.
    bool reload();
    // Reads the file again as it stands after a write: an unreadable file
    // gives the empty table.
    void reread();

    // Applies `edit` to the table and writes it (after setting an unreadable
    // file aside and the per-write copy). When the write fails, `undo` puts
    // the table back (without `undo`: a copy taken before the edit), the
    // answer is false with the reason, and table_replaced is emitted.
    bool change(const std::function<void(IngredientTable&)>& edit, QString* error,
                const std::function<void(IngredientTable&)>& undo = {});
    // Writes the table as it is, without a per-write copy (an unreadable
    // file is still set aside first).
    bool write(QString* error);

    // The table that the last load found in a file of another encoding
    // (read_foreign_encoded_table), while it waits for convert(); any read
    // or write of the file drops it.
    const std::optional<ForeignEncodedTable>& convertible() const { return convertible_; }
    // Converts that file: keeps it as it is beside it
    // ("<file>.original_<encoding>_<time>", *copy), puts its table in place
    // (with the columns completed) and writes it in the table's format after
    // the per-write copy. False with *error when the copy could not be made
    // (nothing changed then; *copy stays empty) or the write failed (the
    // table stays in place; the next write replaces the file).
    bool convert(QString* copy, QString* error);
    // Sets a file that could not be read aside now, before anything
    // overwrites it, so that the user can be told where it is: *copy is the
    // copy's path (empty when there was nothing to keep). False with *error
    // when the copy failed; the next write then tries again and is refused
    // while it fails.
    bool set_aside_unreadable_file(QString* copy, QString* error);

signals:
    // The table was read or put back: rows and columns may all differ.
    void table_replaced();
    // A change of records was written.
    void records_changed();
    // A write found the file unreadable and set it aside under `copy` before
    // replacing it (a file that the user was not yet told of: one that the
    // workbench's re-read found unreadable, or one set aside when it was
    // loaded only if that copy failed).
    void unreadable_file_set_aside(const QString& copy);

private:
    // set_aside_unreadable_file before a write, telling of the copy.
    bool set_aside_before_write(QString* error);

    QString file_;
    IngredientTable table_;
    bool unreadable_ = false;
    std::optional<ForeignEncodedTable> convertible_;
};

}  // namespace heheng

#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "common/file_state.h"
#include "common/shared_file_lock.h"
#include "common/text_file.h"
#include "ingredients/foreign_encoded_table.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_file_image.h"
#include "ingredients/ingredient_merge.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The ingredient table and its file (swyycf.txt): reading it, and every
// write of it. A file that could not be read is marked unreadable and set
// aside before it is first overwritten; each change is written after a
// per-write copy of the file, and a change whose write fails is taken back,
// so that the table and the file agree.
//
// Other copies of the program may write the file too. Every write happens
// under the file's lock (SharedFileLock), and the change's log records are
// appended to the modification log under the same lock once the write
// succeeded. When the file is no longer what this copy last read or wrote,
// the change is applied to the file's table as it now is (see
// ingredient_merge.h), which then becomes this copy's table.
class IngredientRepository : public QObject {
    Q_OBJECT

public:
    // `log_file`: the modification log that the changes append to (none
    // when empty).
    explicit IngredientRepository(QString file, QString log_file = QString(), QObject* parent = nullptr);

    // Answers a conflict with another copy's write (the records of both);
    // without one, a conflicting change is cancelled.
    using ConflictResolver = std::function<ConflictAnswer(const std::vector<IngredientConflict>&)>;
    void set_conflict_resolver(ConflictResolver resolver) { resolver_ = std::move(resolver); }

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
    // contents than before. Bytes equal to those the table was read from
    // are not parsed again: the table is kept as it is (table_kept()).
    bool reload();
    // True when the last reload kept the table as it was, so that whatever
    // was built over it (the picker's name index) still holds.
    bool table_kept() const { return table_kept_; }
    // Reads the file again as it stands after a write: an unreadable file
    // gives the empty table.
    void reread();

    // Applies a command's change to the table and writes it (after setting
    // an unreadable file aside and the per-write copy), then appends its log
    // records. When the write fails the table is put back, the answer is
    // false with the reason, and table_replaced is emitted. A change that
    // conflicts with another copy's write is written only as the resolver
    // answers: TakeTheirs takes the file's table over and Cancel leaves all
    // as it is, both answering false with ingredient_conflict_text.
    // *names_found: the count of the deletion's message.
    // A change that carries the records its command saw (seen_as) meets a
    // table read again since as another copy's write.
    bool apply(const IngredientChange& change, QString* error, int* names_found = nullptr);
    // The answer to the conflict question of the last apply(); nullopt
    // when it asked none.
    std::optional<ConflictAnswer> conflict_answer() const { return conflict_answer_; }
    // Whether the last apply() stopped at a conflict that the user answered
    // with 采用对方的版本 or 取消: a choice of the user's, which no error box
    // follows.
    bool declined_at_conflict() const {
        return conflict_answer_ && *conflict_answer_ != ConflictAnswer::KeepMine;
    }
    // Whether the file is no longer what this copy last read or wrote
    // (another copy wrote it): reload() then brings its changes.
    bool file_changed() const;
    // Save-all: writes the table as it is, without a per-write copy (an
    // unreadable file is still set aside first). When another copy wrote
    // the file meanwhile, the table takes the file's over instead: every
    // change of this copy was written when it was made, so there is nothing
    // of its own to add, and writing it would undo the other copy's.
    bool write(QString* error);

    // The table that the last load found in a file of another encoding
    // (read_foreign_encoded_table), while it waits for convert(); any read
    // or write of the file drops it. A file that another copy changed since
    // it was read is not converted (*error says so).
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
    // The file brought another copy's changes of these foods (added,
    // changed or removed); emitted after table_replaced.
    void changed_elsewhere(const QStringList& food_names);
    // A write found the file unreadable and set it aside under `copy` before
    // replacing it (a file that the user was not yet told of: one that the
    // workbench's re-read found unreadable, or one set aside when it was
    // loaded only if that copy failed).
    void unreadable_file_set_aside(const QString& copy);

private:
    // set_aside_unreadable_file before a write, telling of the copy.
    bool set_aside_before_write(QString* error);
    // Takes a table that was read from the file in, with the file's state.
    void take_read(IngredientTable table, const FileState& state);
    // The table of another copy's write in `contents`, or nullopt when the
    // file is missing or cannot be read (then this copy's table is written).
    static std::optional<IngredientTable> their_table(const FileContents& contents);
    // apply() on this copy's table: the file is as it last read or wrote it.
    bool apply_here(const IngredientChange& change, QString* error, int* names_found);
    // apply() on the table of another copy's write; `keep_mine` (when
    // set): the table the change was made on, whose records the
    // conflicting foods get.
    bool apply_there(const IngredientChange& change, IngredientTable theirs, const IngredientMerge& merge,
                     const IngredientTable* keep_mine, QString* error, int* names_found);
    // write_after_backup of the table's bytes, under the lock that is held;
    // on success *written is the file as written.
    bool write_table(const QByteArray& bytes, QString* error, FileState* written) const;
    // Appends the log records under the lock that is held.
    void write_log(const std::vector<IngredientLogEntry>& log, const QString& operator_name) const;

    QString file_;
    QString log_file_;
    ConflictResolver resolver_;
    // The file as this copy last read or wrote it.
    FileState state_;
    IngredientTable table_;
    bool unreadable_ = false;
    // True while table_ is what reading the file of state_ gives (parsed,
    // columns completed): a reload of the same bytes then keeps it.
    bool table_is_read_ = false;
    bool table_kept_ = false;
    // The bytes this copy last wrote, while table_ is the table they were
    // written from: the next change writes only its records' lines anew.
    std::optional<IngredientFileImage> image_;
    std::optional<ForeignEncodedTable> convertible_;
    std::optional<ConflictAnswer> conflict_answer_;
};

}  // namespace heheng

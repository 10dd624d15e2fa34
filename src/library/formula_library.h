#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/file_state.h"
#include "common/shared_file_lock.h"
#include "ingredients/ingredient_table.h"
#include "library/formula_store.h"
#include "library/label_settings_store.h"

namespace heheng {

// A stored formula that both this copy and another copy of the program
// changed: its record as this copy's change would make it and as the other
// copy left it (nullopt: none, removed or never stored).
struct FormulaConflict {
    QString name;
    std::optional<JsonDocument> mine;
    std::optional<JsonDocument> theirs;
    bool had_before = false;  // whether this copy's last read had the name
};

// The stored formulas and their file (formulas.txt): reading it, and every
// write of it. A change is written at once; when the write fails, the
// records it touched are put back, so that the store stays what the file
// holds. A file that could not be read is set aside before it is replaced.
//
// Other copies of the program may write the file too. Every write happens
// under the file's lock (SharedFileLock). When the file is no longer what
// this copy last read or wrote, the change is applied to the file's store
// as it now is, which then becomes this copy's store. "The same record" is
// a formula name: a change conflicts on a name it touches whose record the
// other copy changed (saved, renamed away or to it, deleted) since this
// copy's last read, unless the change would leave all its names just as the
// other copy left them. So saving, saving as, renaming or deleting a formula
// that the other copy saved, renamed or deleted conflicts (deleting one that
// it deleted or renamed away does not); a rename also conflicts on its new
// name when the other copy stored a formula under it.
//
// The label settings of the stored formulas (label_settings.json beside
// the file) follow the formulas: renaming a formula moves its settings,
// deleting it deletes them.
class FormulaLibrary : public QObject {
    Q_OBJECT

public:
    explicit FormulaLibrary(QString file, QObject* parent = nullptr);

    // Answers a conflict with another copy's write (one answer for the whole
    // change); without one, a conflicting change is cancelled.
    using ConflictResolver = std::function<ConflictAnswer(const std::vector<FormulaConflict>&)>;
    void set_conflict_resolver(ConflictResolver resolver) { resolver_ = std::move(resolver); }

    const QString& file() const { return file_; }
    const FormulaStore& store() const { return store_; }
    LabelSettingsStore& label_settings() { return label_settings_; }
    const LabelSettingsStore& label_settings() const { return label_settings_; }

    // Reads the file into the store, and the label settings; answers why the
    // store could not be read (the store then stays as it was, marked to be
    // set aside), or an empty text. A read after the first one emits
    // changed_elsewhere for the formulas that differ from the store before.
    QString load();
    // The same over both files as already read (formulas.txt and
    // label_settings.json).
    QString load(const FileContents& file, const FileContents& label_settings_file);
    // Save-all: writes the whole store; the error text when the write
    // failed. When another copy wrote the file meanwhile, the store takes
    // the file's over instead (every change of this copy was written when it
    // was made).
    std::optional<QString> save();
    // Makes a change of the records under `names` (every name the change may
    // add, replace or remove) and writes the store; when the write fails,
    // those records are put back and the error text is the answer. `edit`
    // may be called more than once (on this copy's records and on the
    // file's), so it must not use up what it captures. A change that
    // conflicts with another copy's write is written only as the resolver
    // answers: TakeTheirs takes the file's store over and Cancel leaves all
    // as it is, both answering formula_conflict_text.
    // `seen`: the records of `names` as the command saw them (the formula
    // being edited as it was loaded or saved); where the store was read
    // again since, its records of them meet the change as another copy's
    // write.
    std::optional<QString> change(const QStringList& names, const std::function<void(FormulaStore&)>& edit,
                                  const FormulaStore::Checkpoint* seen = nullptr);
    // The answer to the conflict question of the last write (change,
    // rename, remove); nullopt when it asked none.
    std::optional<ConflictAnswer> conflict_answer() const { return conflict_answer_; }
    // Whether the last write stopped at a conflict that the user answered
    // with 采用对方的版本 or 取消: a choice of the user's, which no error box
    // follows.
    bool declined_at_conflict() const {
        return conflict_answer_ && *conflict_answer_ != ConflictAnswer::KeepMine;
    }
    // Whether the file is no longer what this copy last read or wrote
    // (another copy wrote it): load() then brings its changes.
    bool file_changed() const;
    // The rename command: change() with FormulaStore::rename_record; once it
    // is written, the formula's label settings move to the new name.
    std::optional<QString> rename(const QString& old_name, const QString& new_name, const QString& user,
                                  const QString& time);
    // The delete command: change() removing each name that is still stored;
    // once it is written, the label settings of the names go too.
    std::optional<QString> remove(const QStringList& names);
    // Gives every line of `food_name` in the stored formulas the ingredient
    // copy `copy` and figures computed from it, and writes the store. Answers
    // the names of the changed formulas; none when the write failed (the
    // formulas are then put back and *error tells why).
    QStringList update_with_ingredient(const QString& food_name, const FieldMap& copy,
                                       std::optional<QString>* error);

signals:
    // The store was read, or a change of it was written.
    void changed();
    // The file brought another copy's changes of these formulas (stored,
    // changed or removed); emitted after changed.
    void changed_elsewhere(const QStringList& names);

private:
    // The store of another copy's write in `contents`, or nullopt when the
    // file is missing or cannot be read (then this copy's store is written).
    static std::optional<FormulaStore> their_store(const FileContents& contents);
    // Takes a store that holds another copy's write over, with the file's
    // state; `elsewhere`: the formulas that the other copy changed.
    void take_over(FormulaStore store, const FileState& state, const QStringList& elsewhere);
    // Writes `store` to the file under the held lock; the error text when
    // the write failed.
    std::optional<QString> write_store(FormulaStore& store);

    QString file_;
    LabelSettingsStore label_settings_;
    ConflictResolver resolver_;
    // The file as this copy last read or wrote it.
    FileState state_;
    FormulaStore store_;
    std::optional<ConflictAnswer> conflict_answer_;
};

// The names whose records differ between two stores: those of `after` in
// its order, then those only `before` has.
QStringList changed_formula_names(const FormulaStore& before, const FormulaStore& after);

// The refusal when a conflict was not answered: one line per formula,
// "配方 '{name}' 已被其他用户修改" (删除 / 添加), then "未写入您的修改。".
QString formula_conflict_text(const std::vector<FormulaConflict>& conflicts);

}  // namespace heheng

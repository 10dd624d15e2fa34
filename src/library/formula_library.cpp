#include "library/formula_library.h"

#include <algorithm>
#include <set>
#include <utility>

#include "common/console.h"
#include "formula/nutrients.h"
#include "library/formula_lines.h"
#include "library/formula_record.h"
#include "library/formula_rename_delete.h"
#include "library/formula_usage.h"

namespace heheng {

namespace {

bool same_record(const JsonValue* a, const JsonValue* b) {
    return a && b ? *a == *b : a == b;
}

std::optional<JsonDocument> record_copy(const JsonValue* record) {
    if (!record) return std::nullopt;
    return JsonDocument(*record);
}

// A failed wait for the lock, told as a failed write of the store is.
QString lock_failure(const QString& error) {
    const QString message = QStringLiteral("保存配方数据失败: ") + error;
    console_line(message);
    return message;
}

}  // namespace

FormulaLibrary::FormulaLibrary(QString file, QObject* parent)
    : QObject(parent), file_(std::move(file)), label_settings_(LabelSettingsStore::file_beside(file_)) {
    setObjectName(QStringLiteral("formula_library"));
}

QString FormulaLibrary::load() {
    return load(read_file_contents(file_), read_file_contents(label_settings_.file()));
}

QString FormulaLibrary::load(const FileContents& file, const FileContents& label_settings_file) {
    QString read_error;
    FormulaStore loaded = read_formulas(file, &read_error);
    label_settings_.load(label_settings_file);
    const bool read_before = state_.known();
    state_ = FileState::of_read(file_, file);
    if (!loaded.unreadable_file_pending()) {
        // A read after the first one brings what other copies wrote since.
        const QStringList elsewhere = read_before ? changed_formula_names(store_, loaded) : QStringList();
        store_ = std::move(loaded);
        emit changed();
        if (!elsewhere.isEmpty()) emit changed_elsewhere(elsewhere);
        return QString();
    }
    // The store keeps what it holds (nothing at start-up) instead of
    // showing an empty list; the file is set aside before it is overwritten.
    tell_unreadable_formulas(read_error);
    store_.set_unreadable_file_pending(true);
    return read_error;
}

std::optional<FormulaStore> FormulaLibrary::their_store(const FileContents& contents) {
    if (!contents.exists || !contents.bytes) return std::nullopt;
    FormulaStore store = heheng::load_formulas(contents);
    if (store.unreadable_file_pending()) return std::nullopt;
    return store;
}

void FormulaLibrary::take_over(FormulaStore store, const FileState& state, const QStringList& elsewhere) {
    store_ = std::move(store);
    state_ = state;
    emit changed();
    if (!elsewhere.isEmpty()) emit changed_elsewhere(elsewhere);
}

std::optional<QString> FormulaLibrary::write_store(FormulaStore& store) {
    QByteArray bytes;
    std::optional<QString> error = heheng::save_formulas(file_, store, &bytes);
    if (!error) state_ = FileState::of_written(file_, bytes);
    return error;
}

std::optional<QString> FormulaLibrary::save() {
    conflict_answer_.reset();
    SharedFileLock lock(file_);
    QString error;
    if (!lock.acquire(&error)) return lock_failure(error);
    const FileContents current = read_file_contents(file_);
    const FileState state = FileState::of_read(file_, current);
    if (state != state_) {
        if (std::optional<FormulaStore> theirs = their_store(current)) {
            const QStringList elsewhere = changed_formula_names(store_, *theirs);
            take_over(std::move(*theirs), state, elsewhere);
            return std::nullopt;
        }
        if (current.bytes) store_.set_unreadable_file_pending(true);
    }
    return write_store(store_);
}

bool FormulaLibrary::file_changed() const {
    return FileState::of_file(file_) != state_;
}

std::optional<QString> FormulaLibrary::change(const QStringList& names,
                                              const std::function<void(FormulaStore&)>& edit,
                                              const FormulaStore::Checkpoint* seen) {
    conflict_answer_.reset();
    // The store the change was made on: this copy's, with the records of
    // its names as its command saw them where the store was read again
    // since.
    std::optional<FormulaStore> seen_base;
    if (seen) {
        FormulaStore seen_records;
        seen_records.restore(*seen);
        const bool differs = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return !same_record(store_.get(name), seen_records.get(name));
        });
        if (differs) {
            seen_base = store_;
            seen_base->restore(*seen);
        }
    }
    const FormulaStore& base = seen_base ? *seen_base : store_;
    SharedFileLock lock(file_);
    // The answer to a conflict holds for the file as it was shown; a file
    // that changed again while the question was open is looked at anew.
    std::optional<ConflictAnswer> answer;
    FileState answered;
    for (;;) {
        QString lock_error;
        if (!lock.acquire(&lock_error)) return lock_failure(lock_error);
        const FileContents current = read_file_contents(file_);
        const FileState state = FileState::of_read(file_, current);
        std::optional<FormulaStore> theirs;
        if (state != state_) {
            theirs = their_store(current);
            // A file whose bytes turned unreadable is set aside before it is
            // replaced.
            if (!theirs && current.bytes) store_.set_unreadable_file_pending(true);
        } else if (seen_base) {
            // The store as read again is the other copy's write.
            theirs = store_;
        }
        if (!theirs) {
            FormulaStore::Checkpoint before = store_.checkpoint(names);
            edit(store_);
            std::optional<QString> error = write_store(store_);
            if (error)
                store_.restore(std::move(before));
            else
                emit changed();
            return error;
        }
        const QStringList elsewhere = changed_formula_names(store_, *theirs);
        // This copy's change made on its own records of those names.
        FormulaStore mine;
        mine.restore(base.checkpoint(names));
        edit(mine);
        // A change that would leave every one of its names as the other
        // copy left them has nothing left to do; otherwise each name that
        // the other copy changed is a conflict (a rename's two names belong
        // together).
        std::vector<FormulaConflict> conflicts;
        const bool settled = std::all_of(names.begin(), names.end(), [&](const QString& name) {
            return same_record(mine.get(name), theirs->get(name));
        });
        for (const QString& name : names) {
            const JsonValue* now = theirs->get(name);
            if (settled || same_record(base.get(name), now)) continue;
            conflicts.push_back({name, record_copy(mine.get(name)), record_copy(now), base.contains(name)});
        }
        const bool keep_mine = answer && answered == state && *answer == ConflictAnswer::KeepMine;
        if (conflicts.empty() || keep_mine) {
            // Kept versions: the conflicting formulas as this copy last had
            // them, so that the change makes of them what it made here.
            if (keep_mine) {
                QStringList conflicting;
                for (const FormulaConflict& conflict : conflicts) conflicting << conflict.name;
                theirs->restore(base.checkpoint(conflicting));
            }
            FormulaStore result = std::move(*theirs);
            edit(result);
            // A failed write leaves this copy's store as it was: the next
            // change meets the other copy's write again.
            QByteArray bytes;
            if (std::optional<QString> error = heheng::save_formulas(file_, result, &bytes)) return error;
            take_over(std::move(result), FileState::of_written(file_, bytes), elsewhere);
            return std::nullopt;
        }
        if (answer && answered == state) {
            // The other copy's version stands: its store is taken over.
            take_over(std::move(*theirs), state, elsewhere);
            return formula_conflict_text(conflicts);
        }
        // No lock is held while the question is open.
        lock.release();
        answer = resolver_ ? resolver_(conflicts) : ConflictAnswer::Cancel;
        conflict_answer_ = answer;
        answered = state;
        if (*answer == ConflictAnswer::Cancel) return formula_conflict_text(conflicts);
    }
}

std::optional<QString> FormulaLibrary::rename(const QString& old_name, const QString& new_name,
                                              const QString& user, const QString& time) {
    if (std::optional<QString> error = change({old_name, new_name}, [&](FormulaStore& formulas) {
            formulas.rename_record(old_name, new_name, user, time);
        }))
        return error;
    // The formula is renamed; settings that cannot follow stay under the old
    // name (the console tells why).
    label_settings_.rename(old_name, new_name);
    return std::nullopt;
}

std::optional<QString> FormulaLibrary::remove(const QStringList& names) {
    if (std::optional<QString> error =
            change(names, [&](FormulaStore& formulas) { delete_formulas(formulas, names); }))
        return error;
    label_settings_.remove(names);
    return std::nullopt;
}

QStringList FormulaLibrary::update_with_ingredient(const QString& food_name, const FieldMap& copy,
                                                   std::optional<QString>* error) {
    conflict_answer_.reset();
    auto update = [&](FormulaStore& store) {
        return update_stored_formulas_with_ingredient(
            store, food_name, field_map_json(copy), [&](const Number& amount) {
                return nutrient_values_json(calculate_nutrients(copy, amount.value()));
            });
    };
    // The stored formulas that use the food are the ones the update may
    // change; they are put back when the store cannot be written.
    QStringList users;
    for (const FormulaUsage& usage : formula_usages(store_))
        if (std::find(usage.line_food_names.begin(), usage.line_food_names.end(), food_name) !=
            usage.line_food_names.end())
            users << usage.name;
    SharedFileLock lock(file_);
    QString lock_error;
    if (!lock.acquire(&lock_error)) {
        *error = lock_failure(lock_error);
        return {};
    }
    const FileContents current = read_file_contents(file_);
    const FileState state = FileState::of_read(file_, current);
    if (state != state_) {
        // The update only sets the ingredient copies of the lines: it goes
        // into the records as the other copy left them.
        if (std::optional<FormulaStore> theirs = their_store(current)) {
            const QStringList elsewhere = changed_formula_names(store_, *theirs);
            const QStringList updated = update(*theirs);
            if (updated.isEmpty()) {
                take_over(std::move(*theirs), state, elsewhere);
                return {};
            }
            QByteArray bytes;
            *error = heheng::save_formulas(file_, *theirs, &bytes);
            if (*error) return {};
            take_over(std::move(*theirs), FileState::of_written(file_, bytes), elsewhere);
            return updated;
        }
        if (current.bytes) store_.set_unreadable_file_pending(true);
    }
    FormulaStore::Checkpoint before = store_.checkpoint(users);
    const QStringList updated = update(store_);
    if (updated.isEmpty()) return {};
    *error = write_store(store_);
    if (*error) {
        store_.restore(std::move(before));  // not updated: not listed
        return {};
    }
    emit changed();
    return updated;
}

QStringList changed_formula_names(const FormulaStore& before, const FormulaStore& after) {
    QStringList names;
    for (const QString& name : after.names())
        if (!same_record(before.get(name), after.get(name))) names << name;
    for (const QString& name : before.names())
        if (!after.contains(name)) names << name;
    return names;
}

QString formula_conflict_text(const std::vector<FormulaConflict>& conflicts) {
    QStringList lines;
    for (const FormulaConflict& conflict : conflicts) {
        const QString what = !conflict.theirs      ? QStringLiteral("删除")
                             : conflict.had_before ? QStringLiteral("修改")
                                                   : QStringLiteral("添加");
        lines << QStringLiteral("配方 '") + conflict.name + QStringLiteral("' 已被其他用户") + what;
    }
    lines << QStringLiteral("未写入您的修改。");
    return lines.join(QLatin1Char('\n'));
}

}  // namespace heheng

#include "ingredients/ingredient_repository.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <utility>

#include "common/backups.h"
#include "common/console.h"
#include "common/text_file.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/modification_log.h"

namespace heheng {

IngredientRepository::IngredientRepository(QString file, QString log_file, QObject* parent)
    : QObject(parent),
      file_(std::move(file)),
      log_file_(std::move(log_file)),
      table_(IngredientTable::empty_with_columns()) {
    setObjectName(QStringLiteral("ingredient_repository"));
}

QString IngredientRepository::load() {
    return load(read_file_contents(file_));
}

QString IngredientRepository::load(const FileContents& file) {
    convertible_.reset();
    image_.reset();
    table_is_read_ = false;
    state_ = FileState::of_read(file_, file);
    QString error;
    std::optional<IngredientTable> table;
    if (file.bytes)
        table = parse_ingredient_file(*file.bytes, &error);
    else
        error = file.error;
    if (!file.exists) {
        table_ = IngredientTable::empty_with_columns();
        unreadable_ = false;
        table_is_read_ = true;
    } else if (table) {
        complete_columns(&*table);
        table_ = std::move(*table);
        unreadable_ = false;
        table_is_read_ = true;
    } else {
        console_line(QStringLiteral("加载食材数据失败: ") + error);
        unreadable_ = true;
        // A file of nothing but line breaks is what deleting all records
        // leaves: it holds nothing to keep, and loads as the empty table.
        // Any other unreadable file leaves the table as it is (the empty
        // table at start-up); it is set aside before it is next overwritten.
        if (file.bytes && file.bytes->trimmed().isEmpty()) {
            table_ = IngredientTable::empty_with_columns();
            error.clear();
        } else if (file.bytes) {
            convertible_ = read_foreign_encoded_table(*file.bytes);
        }
    }
    emit table_replaced();
    return error;
}

bool IngredientRepository::reload() {
    convertible_.reset();
    table_kept_ = false;
    if (table_is_read_ && !unreadable_) {
        // The same bytes give the same table: only their digest is taken.
        const FileState now = FileState::of_file(file_);
        if (now.same_contents(state_)) {
            state_ = now;
            table_kept_ = true;
            emit table_replaced();
            return false;
        }
    }
    // The views show rows of the table by position: when the file brings
    // other contents, those positions mean other records (or none).
    bool contents_changed = false;
    QStringList elsewhere;
    image_.reset();
    const FileContents current = read_file_contents(file_);
    auto take = [&](IngredientTable&& table) {
        contents_changed = table.rows != table_.rows || table.columns != table_.columns;
        if (contents_changed) elsewhere = changed_food_names(table_, table);
        take_read(std::move(table), FileState::of_read(file_, current));
        table_is_read_ = true;
    };
    if (!current.exists) {
        take(IngredientTable::empty_with_columns());
    } else {
        QString error = current.error;
        auto table = current.bytes ? parse_ingredient_file(*current.bytes, &error) : std::nullopt;
        if (!table) {
            console_line(QStringLiteral("刷新食材列表失败: ") + error);
            // The table stays, but the file now on disk could not be read:
            // it is set aside before anything overwrites it.
            unreadable_ = true;
            table_is_read_ = false;
            state_ = FileState::of_read(file_, current);
        } else {
            complete_columns(&*table);
            take(std::move(*table));
        }
    }
    emit table_replaced();
    if (!elsewhere.isEmpty()) emit changed_elsewhere(elsewhere);
    return contents_changed;
}

void IngredientRepository::reread() {
    convertible_.reset();
    image_.reset();
    table_is_read_ = false;
    const FileContents current = read_file_contents(file_);
    state_ = FileState::of_read(file_, current);
    if (!current.exists) {
        table_ = IngredientTable::empty_with_columns();
    } else {
        QString error = current.error;
        auto table = current.bytes ? parse_ingredient_file(*current.bytes, &error) : std::nullopt;
        if (!table) {
            console_line(QStringLiteral("加载食材数据失败: ") + error);
            unreadable_ = true;
            table_ = IngredientTable::empty_with_columns();
        } else {
            unreadable_ = false;
            table_ = std::move(*table);
        }
    }
    emit table_replaced();
}

void IngredientRepository::take_read(IngredientTable table, const FileState& state) {
    table_ = std::move(table);
    image_.reset();
    table_is_read_ = false;
    state_ = state;
    unreadable_ = false;
    convertible_.reset();
}

std::optional<IngredientTable> IngredientRepository::their_table(const FileContents& contents) {
    if (!contents.exists || !contents.bytes) return std::nullopt;
    QString error;
    std::optional<IngredientTable> table = parse_ingredient_file(*contents.bytes, &error);
    if (table) {
        complete_columns(&*table);
        return table;
    }
    // A file of nothing but line breaks is what deleting all records leaves.
    if (contents.bytes->trimmed().isEmpty()) return IngredientTable::empty_with_columns();
    return std::nullopt;
}

bool IngredientRepository::set_aside_unreadable_file(QString* copy, QString* error) {
    if (!unreadable_) return true;
    // The table was loaded as empty from a file that could not be read: keep
    // that file's contents under a name of its own before it is replaced.
    // The per-write copy alone would not do: a failed copy does not stop the
    // write, and a second write within the same second replaces the copy.
    QString aside_error;
    const QString aside = heheng::set_aside_unreadable_file(file_, &aside_error);
    if (aside.isEmpty() && !aside_error.isEmpty()) {
        *error = aside_error;
        return false;
    }
    if (!aside.isEmpty()) console_line(QStringLiteral("无法读取的食材数据文件已另存为: ") + aside);
    *copy = aside;
    unreadable_ = false;
    convertible_.reset();
    return true;
}

bool IngredientRepository::set_aside_before_write(QString* error) {
    QString copy;
    if (!set_aside_unreadable_file(&copy, error)) return false;
    if (!copy.isEmpty()) emit unreadable_file_set_aside(copy);
    return true;
}

bool IngredientRepository::convert(QString* copy, QString* error) {
    if (!convertible_) return false;
    SharedFileLock lock(file_);
    if (!lock.acquire(error)) return false;
    // The file as it was read, not one that another copy wrote since.
    if (FileState::of_file(file_) != state_) {
        *error = QStringLiteral("数据文件已被其他用户更改，请刷新后重试");
        return false;
    }
    const QString tag = QStringLiteral("original_") + convertible_->file_tag;
    const QString kept = keep_copy_aside(file_, tag, error);
    if (kept.isEmpty()) {
        if (error->isEmpty()) *error = QStringLiteral("文件不存在");
        return false;
    }
    *copy = kept;
    console_line(
        QStringLiteral("食材数据文件已按 %1 读取并转换，原文件已另存为: ").arg(convertible_->encoding) +
        kept);
    // The original is kept in the copy: from now on the file may be
    // replaced like any other.
    IngredientTable table = std::move(convertible_->table);
    convertible_.reset();
    unreadable_ = false;
    table_is_read_ = false;
    complete_columns(&table);
    table_ = std::move(table);
    image_.emplace(table_);
    const QByteArray bytes = image_->bytes();
    const bool written = write_table(bytes, error, &state_);
    if (!written) image_.reset();
    emit table_replaced();
    return written;
}

bool IngredientRepository::file_changed() const {
    return FileState::of_file(file_) != state_;
}

bool IngredientRepository::apply(const IngredientChange& change, QString* error, int* names_found) {
    conflict_answer_.reset();
    // The table the change was made on: this copy's, with the change's
    // foods as its command saw them where the table was read again since.
    std::optional<IngredientTable> seen_base;
    if (change.seen()) {
        const QStringList names = change.food_names(table_);
        if (!changed_food_names(food_records(table_, names), *change.seen()).isEmpty()) {
            seen_base = table_;
            reset_foods(&*seen_base, *change.seen(), names);
        }
    }
    const IngredientTable& base = seen_base ? *seen_base : table_;
    SharedFileLock lock(file_);
    // The answer to a conflict holds for the file as it was shown; a file
    // that changed again while the question was open is looked at anew.
    std::optional<ConflictAnswer> answer;
    FileState answered;
    for (;;) {
        if (!lock.acquire(error)) return false;
        // The file as this copy last read or wrote it is not read whole:
        // its digest tells.
        const bool unchanged = FileState::of_file(file_) == state_;
        if (unchanged && !seen_base) return apply_here(change, error, names_found);
        FileState state = state_;
        std::optional<IngredientTable> theirs;
        if (!unchanged) {
            const FileContents current = read_file_contents(file_);
            state = FileState::of_read(file_, current);
            if (state != state_) {
                theirs = their_table(current);
                // A file whose bytes turned unreadable is set aside before
                // it is replaced.
                if (!theirs && current.bytes) unreadable_ = true;
            }
        }
        // The table as read again is the other copy's write.
        if (!theirs && state == state_ && seen_base) theirs = table_;
        if (!theirs) return apply_here(change, error, names_found);
        const IngredientMerge merge = merge_ingredient_change(base, *theirs, change);
        if (merge.conflicts.empty())
            return apply_there(change, std::move(*theirs), merge, nullptr, error, names_found);
        if (answer && answered == state) {
            if (*answer == ConflictAnswer::KeepMine)
                return apply_there(change, std::move(*theirs), merge, &base, error, names_found);
            // The other copy's version stands: its table is taken over.
            const QStringList elsewhere = changed_food_names(table_, *theirs);
            take_read(std::move(*theirs), state);
            emit table_replaced();
            emit changed_elsewhere(elsewhere);
            *error = ingredient_conflict_text(merge.conflicts);
            return false;
        }
        // No lock is held while the question is open.
        lock.release();
        answer = resolver_ ? resolver_(merge.conflicts) : ConflictAnswer::Cancel;
        conflict_answer_ = answer;
        answered = state;
        if (*answer == ConflictAnswer::Cancel) {
            *error = ingredient_conflict_text(merge.conflicts);
            return false;
        }
    }
}

bool IngredientRepository::apply_here(const IngredientChange& change, QString* error, int* names_found) {
    // What puts the table back when the write fails: adding and importing
    // cut it to its old size; deleting all records moves it aside; the
    // others keep a copy.
    const QStringList old_columns = table_.columns;
    const size_t old_rows = table_.rows.size();
    std::optional<IngredientTable> before;
    if (change.kind() == IngredientChange::Kind::Clear)
        before = std::move(table_);
    else if (!change.appends_only())
        before = IngredientTable{table_.columns, table_.rows.copy_on_threads()};
    if (change.kind() == IngredientChange::Kind::Clear) table_ = IngredientTable();
    table_is_read_ = false;
    std::vector<IngredientLogEntry> log;
    const int found = change.apply(&table_, &log);
    auto put_back = [&] {
        image_.reset();
        if (before) {
            table_ = std::move(*before);
        } else {
            table_.rows.resize(old_rows);
            if (table_.columns != old_columns) {
                table_.columns = old_columns;
                for (auto& row : table_.rows) row.resize(static_cast<size_t>(old_columns.size()));
            }
        }
        emit table_replaced();
        return false;
    };
    if (!set_aside_before_write(error)) return put_back();
    // The image of the table before the change becomes that of the table
    // now, keeping the lines of the records the change left alone.
    if (image_ && image_->records() == old_rows && (before || change.appends_only())) {
        std::vector<long> kept;
        if (before) {
            kept = kept_records(before->rows, table_.rows);
        } else {
            kept.assign(table_.rows.size(), -1);
            for (size_t r = 0; r < old_rows && r < kept.size(); ++r) kept[r] = static_cast<long>(r);
        }
        image_->update(table_, kept);
    } else {
        image_.emplace(table_);
    }
    const QByteArray bytes = image_->bytes();
    if (!write_table(bytes, error, &state_)) return put_back();
    write_log(log, change.operator_name());
    if (names_found) *names_found = found;
    emit records_changed();
    return true;
}

bool IngredientRepository::apply_there(const IngredientChange& change, IngredientTable theirs,
                                       const IngredientMerge& merge, const IngredientTable* keep_mine,
                                       QString* error, int* names_found) {
    const QStringList elsewhere = changed_food_names(table_, theirs);
    QStringList conflicting;
    for (const IngredientConflict& conflict : merge.conflicts) conflicting << conflict.food_name;
    IngredientTable result = std::move(theirs);
    // Kept versions: the conflicting foods as this copy last had them, so
    // that the change makes of them what it made here.
    if (keep_mine) reset_foods(&result, *keep_mine, conflicting);
    std::vector<IngredientLogEntry> log;
    const int found = change.apply(&result, &log, merge.settled);
    if (keep_mine && change.kind() != IngredientChange::Kind::Clear) {
        // The log tells how each conflicting food went from the other
        // copy's records to the ones written now.
        log.erase(
            std::remove_if(log.begin(), log.end(),
                           [&](const IngredientLogEntry& e) { return conflicting.contains(e.food_name); }),
            log.end());
        for (const IngredientConflict& conflict : merge.conflicts)
            for (IngredientLogEntry& entry :
                 food_transition_log(conflict.food_name, conflict.theirs, result, change.extra_log_lines()))
                log.push_back(std::move(entry));
    }
    // A cleared table is written without columns, as it is here.
    if (change.kind() == IngredientChange::Kind::Clear && result.rows.empty()) clear_table(&result);
    const QByteArray bytes = serialize_ingredient_file(result);
    // A failed write leaves this copy's table as it was: the next change
    // meets the other copy's write again.
    FileState written;
    if (!write_table(bytes, error, &written)) return false;
    take_read(std::move(result), written);
    write_log(log, change.operator_name());
    if (names_found) *names_found = found;
    emit table_replaced();
    if (!elsewhere.isEmpty()) emit changed_elsewhere(elsewhere);
    emit records_changed();
    return true;
}

bool IngredientRepository::write_table(const QByteArray& bytes, QString* error, FileState* written) const {
    return FileState::write_and_take(
        file_, bytes, [&] { return write_after_backup(file_, bytes, error); }, written);
}

void IngredientRepository::write_log(const std::vector<IngredientLogEntry>& log,
                                     const QString& operator_name) const {
    if (log_file_.isEmpty()) return;
    for (const IngredientLogEntry& entry : log) {
        if (entry.deletion)
            log_deletion(log_file_, entry.food_name, operator_name, entry.values);
        else
            log_modification(log_file_, entry.food_name, operator_name, entry.old_values, entry.values,
                             entry.extra_lines);
    }
}

bool IngredientRepository::write(QString* error) {
    SharedFileLock lock(file_);
    if (!lock.acquire(error)) return false;
    const FileState unread = FileState::of_file(file_);
    const FileContents current = unread == state_ ? FileContents() : read_file_contents(file_);
    const FileState state = unread == state_ ? unread : FileState::of_read(file_, current);
    if (state != state_) {
        if (std::optional<IngredientTable> theirs = their_table(current)) {
            const QStringList elsewhere = changed_food_names(table_, *theirs);
            take_read(std::move(*theirs), state);
            emit table_replaced();
            if (!elsewhere.isEmpty()) emit changed_elsewhere(elsewhere);
            return true;
        }
        if (current.bytes) unreadable_ = true;
    }
    wait_for_startup_backup();
    if (!set_aside_before_write(error)) return false;
    image_.emplace(table_);
    const QByteArray bytes = image_->bytes();
    if (!write_file_atomic(file_, bytes, error)) {
        image_.reset();
        return false;
    }
    state_ = FileState::of_written(file_, bytes);
    table_is_read_ = false;
    return true;
}

}  // namespace heheng

#include "ingredients/ingredient_repository.h"

#include <QFileInfo>
#include <optional>
#include <utility>

#include "common/backups.h"
#include "common/console.h"
#include "common/text_file.h"

namespace heheng {

IngredientRepository::IngredientRepository(QString file, QObject* parent)
    : QObject(parent), file_(std::move(file)), table_(IngredientTable::empty_with_columns()) {
    setObjectName(QStringLiteral("ingredient_repository"));
}

QString IngredientRepository::load() {
    return load(read_file_contents(file_));
}

QString IngredientRepository::load(const FileContents& file) {
    convertible_.reset();
    QString error;
    std::optional<IngredientTable> table;
    if (file.bytes)
        table = parse_ingredient_file(*file.bytes, &error);
    else
        error = file.error;
    if (!file.exists) {
        table_ = IngredientTable::empty_with_columns();
        unreadable_ = false;
    } else if (table) {
        complete_columns(&*table);
        table_ = std::move(*table);
        unreadable_ = false;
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
    // The views show rows of the table by position: when the file brings
    // other contents, those positions mean other records (or none).
    bool contents_changed = false;
    auto take = [&](IngredientTable&& table) {
        contents_changed = table.rows != table_.rows || table.columns != table_.columns;
        table_ = std::move(table);
        unreadable_ = false;
    };
    if (!QFileInfo::exists(file_)) {
        take(IngredientTable::empty_with_columns());
    } else {
        QString error;
        auto table = read_ingredient_file(file_, &error);
        if (!table) {
            console_line(QStringLiteral("刷新食材列表失败: ") + error);
            // The table stays, but the file now on disk could not be read:
            // it is set aside before anything overwrites it.
            unreadable_ = true;
        } else {
            complete_columns(&*table);
            take(std::move(*table));
        }
    }
    emit table_replaced();
    return contents_changed;
}

void IngredientRepository::reread() {
    convertible_.reset();
    if (!QFileInfo::exists(file_)) {
        table_ = IngredientTable::empty_with_columns();
    } else {
        QString error;
        auto table = read_ingredient_file(file_, &error);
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
    complete_columns(&table);
    table_ = std::move(table);
    backup_file(file_);
    const bool written = write_ingredient_file(file_, table_, error);
    emit table_replaced();
    return written;
}

bool IngredientRepository::change(const std::function<void(IngredientTable&)>& edit, QString* error,
                                  const std::function<void(IngredientTable&)>& undo) {
    std::optional<IngredientTable> before;
    if (!undo) before = table_;
    edit(table_);
    bool written = set_aside_before_write(error);
    if (written) {
        backup_file(file_);
        written = write_ingredient_file(file_, table_, error);
    }
    if (!written) {
        if (undo)
            undo(table_);
        else
            table_ = std::move(*before);
        emit table_replaced();
        return false;
    }
    emit records_changed();
    return true;
}

bool IngredientRepository::write(QString* error) {
    if (!set_aside_before_write(error)) return false;
    return write_ingredient_file(file_, table_, error);
}

}  // namespace heheng

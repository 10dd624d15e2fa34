#include "ingredients/ingredient_file_image.h"

#include <cstring>
#include <utility>

namespace heheng {

namespace {

// Up to this many changed stretches are edited where the bytes lie (each one
// moves the bytes behind it); more are copied into new bytes in one pass.
constexpr size_t kMaxEditsInPlace = 8;

bool same_fields(const std::vector<IngredientRows::Column>& a, size_t row_a,
                 const std::vector<IngredientRows::Column>& b, size_t row_b) {
    for (size_t c = 0; c < a.size(); ++c)
        if (a[c].cells[row_a] != b[c].cells[row_b]) return false;
    return true;
}

}  // namespace

IngredientFileImage::IngredientFileImage(const IngredientTable& table) : columns_(table.columns) {
    bytes_ = serialize_ingredient_file(table, &starts_);
}

void IngredientFileImage::update(const IngredientTable& table, const std::vector<long>& kept) {
    const size_t n = table.rows.size();
    if (table.columns != columns_ || kept.size() != n) {
        *this = IngredientFileImage(table);
        return;
    }
    const size_t old_n = records();
    // The changed stretches of the image in order: removed lines and the
    // lines written anew in their place.
    std::vector<Edit> edits;
    std::vector<size_t> starts(n + 1);
    size_t next = 0;  // the image's first record not yet passed
    size_t at = starts_[0];
    bool open = false;
    auto open_edit = [&] {
        if (!open) edits.push_back(Edit{starts_[next], starts_[next], QByteArray()});
        open = true;
    };
    for (size_t r = 0; r < n; ++r) {
        starts[r] = at;
        const long k = kept[r];
        if (k < 0) {
            open_edit();
            const qsizetype before = edits.back().text.size();
            append_ingredient_line(table, r, &edits.back().text);
            at += static_cast<size_t>(edits.back().text.size() - before);
            continue;
        }
        const size_t source = static_cast<size_t>(k);
        if (source < next || source >= old_n) {
            *this = IngredientFileImage(table);
            return;
        }
        if (source > next) {
            open_edit();
            edits.back().end = starts_[source];
        }
        open = false;
        next = source + 1;
        at += starts_[next] - starts_[source];
    }
    if (next < old_n) {
        open_edit();
        edits.back().end = starts_[old_n];
    }
    starts[n] = at;
    if (edits.size() <= kMaxEditsInPlace)
        apply_in_place(edits);
    else
        apply_by_copy(edits);
    starts_ = std::move(starts);
    Q_ASSERT(static_cast<size_t>(bytes_.size()) == starts_[n]);
}

void IngredientFileImage::apply_in_place(const std::vector<Edit>& edits) {
    // From the last edit to the first, so that the positions of the ones
    // before stay valid.
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
        const qsizetype old_size = bytes_.size();
        const qsizetype removed = static_cast<qsizetype>(e->end - e->begin);
        const qsizetype delta = e->text.size() - removed;
        if (delta > 0) bytes_.resize(old_size + delta);
        char* d = bytes_.data();
        const qsizetype end = static_cast<qsizetype>(e->end);
        std::memmove(d + end + delta, d + end, static_cast<size_t>(old_size - end));
        if (!e->text.isEmpty())
            std::memcpy(d + e->begin, e->text.constData(), static_cast<size_t>(e->text.size()));
        if (delta < 0) bytes_.resize(old_size + delta);
    }
}

void IngredientFileImage::apply_by_copy(const std::vector<Edit>& edits) {
    qsizetype size = bytes_.size();
    for (const Edit& e : edits) size += e.text.size() - static_cast<qsizetype>(e.end - e.begin);
    QByteArray out(size, Qt::Uninitialized);
    char* o = out.data();
    size_t from = 0;
    for (const Edit& e : edits) {
        std::memcpy(o, bytes_.constData() + from, e.begin - from);
        o += e.begin - from;
        std::memcpy(o, e.text.constData(), static_cast<size_t>(e.text.size()));
        o += e.text.size();
        from = e.end;
    }
    std::memcpy(o, bytes_.constData() + from, static_cast<size_t>(bytes_.size()) - from);
    bytes_ = std::move(out);
}

std::vector<long> kept_records(const IngredientRows& before, const IngredientRows& after) {
    std::vector<long> kept(after.size(), -1);
    const auto& a = before.columns_storage();
    const auto& b = after.columns_storage();
    if (a.size() != b.size()) return kept;
    if (after.size() >= before.size()) {
        for (size_t r = 0; r < before.size(); ++r)
            if (same_fields(a, r, b, r)) kept[r] = static_cast<long>(r);
        return kept;
    }
    // Records were removed: each remaining one is the next equal record of
    // `before`; once none is left, the rest is written anew.
    size_t j = 0;
    for (size_t r = 0; r < after.size(); ++r) {
        while (j < before.size() && !same_fields(a, j, b, r)) ++j;
        if (j == before.size()) break;
        kept[r] = static_cast<long>(j++);
    }
    return kept;
}

}  // namespace heheng

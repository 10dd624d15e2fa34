#include "common/json_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "common/code_points.h"

namespace heheng {

namespace {

constexpr std::size_t kAlign = alignof(void*) > 8 ? alignof(void*) : 8;
constexpr std::size_t kFirstBlock = 2048;
constexpr std::size_t kLargestDefaultBlock = std::size_t{1} << 20;

std::size_t round_up(std::size_t bytes) {
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

std::size_t next_power_of_two(std::size_t n) {
    std::size_t p = 4;
    while (p < n) p *= 2;
    return p;
}

const JsonValue& null_value() {
    static const JsonValue null;
    return null;
}

}  // namespace

// ---- JsonArena ----

void JsonArena::FreeBlock::operator()(char* p) const {
    std::free(p);
}

JsonArena::JsonArena(JsonArena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      next_(other.next_),
      end_(other.end_),
      next_block_(other.next_block_),
      used_(other.used_),
      abandoned_(other.abandoned_) {
    other.blocks_.clear();
    other.next_ = other.end_ = nullptr;
    other.next_block_ = other.used_ = other.abandoned_ = 0;
}

JsonArena& JsonArena::operator=(JsonArena&& other) noexcept {
    if (this != &other) {
        blocks_ = std::move(other.blocks_);
        next_ = other.next_;
        end_ = other.end_;
        next_block_ = other.next_block_;
        used_ = other.used_;
        abandoned_ = other.abandoned_;
        other.blocks_.clear();
        other.next_ = other.end_ = nullptr;
        other.next_block_ = other.used_ = other.abandoned_ = 0;
    }
    return *this;
}

void JsonArena::reserve(std::size_t bytes) {
    bytes = round_up(bytes);
    if (static_cast<std::size_t>(end_ - next_) >= bytes) return;
    // The rest of the current block is never handed out.
    const std::size_t rest = static_cast<std::size_t>(end_ - next_);
    used_ += rest;
    abandoned_ += rest;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) throw std::bad_alloc();
    blocks_.emplace_back(block);
    next_ = block;
    end_ = block + bytes;
}

void* JsonArena::allocate(std::size_t bytes) {
    bytes = round_up(bytes);
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        std::size_t size = next_block_ ? next_block_ : kFirstBlock;
        next_block_ = std::min(size * 2, std::max(kLargestDefaultBlock, size));
        reserve(std::max(size, bytes));
    }
    void* p = next_;
    next_ += bytes;
    used_ += bytes;
    return p;
}

const char* JsonArena::copy_text(std::string_view text) {
    if (text.empty()) return nullptr;
    char* p = static_cast<char*>(allocate(text.size()));
    std::memcpy(p, text.data(), text.size());
    return p;
}

void JsonArena::adopt(JsonArena&& other) {
    if (&other == this) return;
    for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
    const std::size_t rest = static_cast<std::size_t>(other.end_ - other.next_);
    used_ += other.used_ + rest;
    abandoned_ += other.abandoned_ + rest;
    other = JsonArena();
}

// ---- JsonTextPool ----

JsonTextPool::JsonTextPool(JsonArena* arena) : arena_(arena), slots_(1024) {}

std::uint32_t JsonTextPool::hash(std::string_view text) {
    // The length and the first and last eight bytes (or fewer) decide; a
    // miss on a long text with equal ends costs a comparison, never a wrong
    // answer.
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t a = 0, b = 0;
    if (n >= 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = x;
        b = y;
    } else if (n > 0) {
        a = static_cast<unsigned char>(p[0]) |
            (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
            (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
    }
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (n * 0x165667B19E3779F9ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h >> 32);
}

const char* JsonTextPool::find(std::string_view text) const {
    if (text.empty()) return nullptr;
    const std::uint32_t h = hash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.bytes) return nullptr;
        if (slot.hash == h && slot.size == text.size() &&
            std::memcmp(slot.bytes, text.data(), text.size()) == 0)
            return slot.bytes;
    }
}

const char* JsonTextPool::intern(std::string_view text, bool* pooled) {
    if (pooled) *pooled = false;
    if (text.empty()) return nullptr;
    const std::uint32_t h = hash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.bytes) {
            const char* copy = arena_->copy_text(text);
            if (count_ < slots_.size() / 2) {
                slot = Slot{copy, static_cast<std::uint32_t>(text.size()), h};
                ++count_;
                if (pooled) *pooled = true;
            }
            return copy;
        }
        if (slot.hash == h && slot.size == text.size() &&
            std::memcmp(slot.bytes, text.data(), text.size()) == 0) {
            if (pooled) *pooled = true;
            return slot.bytes;
        }
    }
}

// ---- JsonValue ----

JsonValue JsonValue::of_bool(bool b) {
    JsonValue v;
    v.kind_ = JsonKind::boolean;
    v.int_ = b ? 1 : 0;
    return v;
}

JsonValue JsonValue::of_int(long long i) {
    JsonValue v;
    v.kind_ = JsonKind::integer;
    v.int_ = i;
    return v;
}

JsonValue JsonValue::of_unsigned(unsigned long long u) {
    JsonValue v;
    v.kind_ = JsonKind::unsigned_integer;
    v.uint_ = u;
    return v;
}

JsonValue JsonValue::of_real(double d) {
    JsonValue v;
    v.kind_ = JsonKind::real;
    v.real_ = d;
    return v;
}

JsonValue JsonValue::of_big_integer(const char* digits, std::size_t size) {
    JsonValue v;
    v.kind_ = JsonKind::big_integer;
    v.size_ = static_cast<std::uint32_t>(size);
    v.text_ = digits;
    return v;
}

JsonValue JsonValue::of_stored_text(const char* bytes, std::size_t size, bool pooled) {
    JsonValue v;
    v.kind_ = JsonKind::string;
    v.flag_ = pooled;
    v.size_ = static_cast<std::uint32_t>(size);
    v.text_ = bytes;
    return v;
}

JsonValue JsonValue::of_elements(JsonValue* elements, std::size_t size, bool grown) {
    JsonValue v;
    v.kind_ = JsonKind::array;
    v.grown_ = grown;
    v.size_ = static_cast<std::uint32_t>(size);
    v.elements_ = elements;
    return v;
}

JsonValue JsonValue::of_members(JsonMember* members, std::size_t size, bool grown) {
    JsonValue v;
    v.kind_ = JsonKind::object;
    v.grown_ = grown;
    v.size_ = static_cast<std::uint32_t>(size);
    v.members_ = members;
    return v;
}

std::size_t JsonValue::capacity() const {
    if (!is_array() && !is_object()) return 0;
    return grown_ ? next_power_of_two(size_) : size_;
}

QString JsonValue::qstring() const {
    return kind_ == JsonKind::string ? qstring_of(text()) : QString();
}

QString qstring_of(std::string_view bytes) {
    // The stored form of a lone surrogate (ED A0..BF 80..BF) is its code
    // unit; the bytes around it are UTF-8, decoded by Qt (which makes any
    // malformed bytes U+FFFD).
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    QString out;
    size_t run = 0;
    for (size_t i = 0; i < n;) {
        const void* hit = std::memchr(p + i, 0xED, n - i);
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(hit) - p);
        i = at + 1;
        if (at + 2 >= n || p[at + 1] < 0xA0 || p[at + 1] > 0xBF || (p[at + 2] & 0xC0) != 0x80) continue;
        out += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(at - run));
        out += QChar(static_cast<char16_t>(0xD000 | ((p[at + 1] & 0x3F) << 6) | (p[at + 2] & 0x3F)));
        run = i = at + 3;
    }
    if (run == 0) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(n));
    out += QString::fromUtf8(bytes.data() + run, static_cast<qsizetype>(n - run));
    return out;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (std::uint32_t i = 0; i < size_; ++i) {
        const JsonValue& k = members_[i].key_value();
        if (k.size_ == key.size() && (key.empty() || std::memcmp(k.text_, key.data(), key.size()) == 0))
            return &members_[i].value();
    }
    return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const JsonValue* v = find(key);
    return v ? *v : null_value();
}

const JsonValue& JsonValue::Iterator::operator*() const {
    return member_ ? member_->value() : *element_;
}

std::string_view JsonValue::Iterator::key() const {
    return member_ ? member_->key() : std::string_view();
}

JsonValue::Iterator& JsonValue::Iterator::operator++() {
    if (member_)
        ++member_;
    else
        ++element_;
    return *this;
}

JsonValue::Iterator JsonValue::begin() const {
    Iterator it;
    if (is_array() && size_) it.element_ = elements_;
    if (is_object() && size_) it.member_ = members_;
    return it;
}

JsonValue::Iterator JsonValue::end() const {
    Iterator it;
    if (is_array() && size_) it.element_ = elements_ + size_;
    if (is_object() && size_) it.member_ = members_ + size_;
    return it;
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case JsonKind::null:
            return true;
        case JsonKind::boolean:
            return a.boolean() == b.boolean();
        case JsonKind::integer:
            return a.integer() == b.integer();
        case JsonKind::unsigned_integer:
            return a.unsigned_integer() == b.unsigned_integer();
        case JsonKind::big_integer:
            return a.big_integer_digits() == b.big_integer_digits();
        case JsonKind::real:
            if (std::isnan(a.real()) || std::isnan(b.real()))
                return std::isnan(a.real()) && std::isnan(b.real());
            return a.real() == b.real() && std::signbit(a.real()) == std::signbit(b.real());
        case JsonKind::string:
            return a.text() == b.text();
        case JsonKind::array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i]) return false;
            return true;
        case JsonKind::object:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a.members()[i].key() != b.members()[i].key() ||
                    a.members()[i].value() != b.members()[i].value())
                    return false;
            return true;
    }
    return false;
}

JsonValue json_copy(const JsonValue& value, JsonArena* arena, JsonTextPool* names) {
    switch (value.kind()) {
        case JsonKind::string: {
            const std::string_view text = value.text();
            return JsonValue::of_stored_text(arena->copy_text(text), text.size());
        }
        case JsonKind::big_integer: {
            const std::string_view digits = value.big_integer_digits();
            return JsonValue::of_big_integer(arena->copy_text(digits), digits.size());
        }
        case JsonKind::array: {
            const std::size_t n = value.size();
            auto* elements = n ? static_cast<JsonValue*>(arena->allocate(n * sizeof(JsonValue))) : nullptr;
            for (std::size_t i = 0; i < n; ++i)
                new (&elements[i]) JsonValue(json_copy(value[i], arena, names));
            return JsonValue::of_elements(elements, n);
        }
        case JsonKind::object: {
            const std::size_t n = value.size();
            auto* members = n ? static_cast<JsonMember*>(arena->allocate(n * sizeof(JsonMember))) : nullptr;
            for (std::size_t i = 0; i < n; ++i) {
                const JsonMember& m = value.members()[i];
                const std::string_view key = m.key();
                const char* key_copy = names ? names->intern(key) : arena->copy_text(key);
                new (&members[i]) JsonMember(JsonValue::of_stored_text(key_copy, key.size()),
                                             json_copy(m.value(), arena, names));
            }
            return JsonValue::of_members(members, n);
        }
        default:
            return value;
    }
}

std::size_t json_footprint(const JsonValue& value) {
    // Member names are left out: most are shared through a text pool.
    switch (value.kind()) {
        case JsonKind::string:
            return round_up(value.text().size());
        case JsonKind::big_integer:
            return round_up(value.big_integer_digits().size());
        case JsonKind::array: {
            std::size_t bytes = round_up(value.capacity() * sizeof(JsonValue));
            for (const JsonValue& e : value) bytes += json_footprint(e);
            return bytes;
        }
        case JsonKind::object: {
            std::size_t bytes = round_up(value.capacity() * sizeof(JsonMember));
            for (const JsonValue& v : value) bytes += json_footprint(v);
            return bytes;
        }
        default:
            return 0;
    }
}

// ---- JsonRef ----

JsonRef& JsonRef::replace(JsonValue v) {
    arena_->abandon(json_footprint(*value_));
    *value_ = v;
    return *this;
}

JsonRef& JsonRef::operator=(const JsonValue& v) {
    return replace(json_copy(v, arena_));
}

JsonRef& JsonRef::operator=(std::nullptr_t) {
    return replace(JsonValue());
}

JsonRef& JsonRef::operator=(std::string_view text) {
    return replace(JsonValue::of_stored_text(arena_->copy_text(text), text.size()));
}

JsonRef& JsonRef::operator=(const QString& text) {
    return *this = std::string_view(stored_bytes(text));
}

void JsonRef::make_object() {
    replace(JsonValue::of_members(nullptr, 0));
}

void JsonRef::make_array() {
    replace(JsonValue::of_elements(nullptr, 0));
}

JsonValue* JsonRef::find(std::string_view key) {
    return const_cast<JsonValue*>(value_->find(key));
}

JsonRef JsonRef::operator[](std::string_view key) {
    if (!value_->is_object()) make_object();
    if (JsonValue* found = find(key)) return JsonRef(found, arena_);
    return JsonRef(&add_member(key)->value(), arena_);
}

JsonRef JsonRef::append_member(std::string_view key) {
    if (!value_->is_object()) make_object();
    return JsonRef(&add_member(key)->value(), arena_);
}

JsonMember* JsonRef::add_member(std::string_view key) {
    JsonValue& v = *value_;
    if (v.size_ + 1 > v.capacity()) {
        const std::size_t room = next_power_of_two(v.size_ + 1);
        auto* grown = static_cast<JsonMember*>(arena_->allocate(room * sizeof(JsonMember)));
        if (v.size_) std::memcpy(static_cast<void*>(grown), v.members_, v.size_ * sizeof(JsonMember));
        arena_->abandon(round_up(v.capacity() * sizeof(JsonMember)));
        v.members_ = grown;
        v.grown_ = true;
    }
    JsonMember* m = new (&v.members_[v.size_])
        JsonMember(JsonValue::of_stored_text(arena_->copy_text(key), key.size()), JsonValue());
    ++v.size_;
    return m;
}

bool JsonRef::erase(std::string_view key) {
    JsonValue* found = find(key);
    if (!found) return false;
    JsonValue& v = *value_;
    JsonMember* members = v.members_;
    std::size_t i = 0;
    while (&members[i].value() != found) ++i;
    arena_->abandon(json_footprint(*found) + round_up(key.size()));
    std::memmove(static_cast<void*>(members + i), members + i + 1, (v.size_ - i - 1) * sizeof(JsonMember));
    --v.size_;
    return true;
}

JsonRef JsonRef::append() {
    if (!value_->is_array()) make_array();
    JsonValue& v = *value_;
    if (v.size_ + 1 > v.capacity()) {
        const std::size_t room = next_power_of_two(v.size_ + 1);
        auto* grown = static_cast<JsonValue*>(arena_->allocate(room * sizeof(JsonValue)));
        if (v.size_) std::memcpy(static_cast<void*>(grown), v.elements_, v.size_ * sizeof(JsonValue));
        arena_->abandon(round_up(v.capacity() * sizeof(JsonValue)));
        v.elements_ = grown;
        v.grown_ = true;
    }
    JsonValue* e = new (&v.elements_[v.size_]) JsonValue();
    ++v.size_;
    return JsonRef(e, arena_);
}

// ---- JsonDocument ----

JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
    if (this != &other) {
        JsonArena arena;
        const JsonValue root = json_copy(other.root_, &arena);
        arena_ = std::move(arena);
        root_ = root;
    }
    return *this;
}

JsonDocument::JsonDocument(JsonDocument&& other) noexcept
    : arena_(std::move(other.arena_)), root_(other.root_) {
    other.root_ = JsonValue();
}

JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
    if (this != &other) {
        arena_ = std::move(other.arena_);
        root_ = other.root_;
        other.root_ = JsonValue();
    }
    return *this;
}

JsonDocument JsonDocument::object() {
    JsonDocument doc;
    doc.root().make_object();
    return doc;
}

JsonDocument JsonDocument::array() {
    JsonDocument doc;
    doc.root().make_array();
    return doc;
}

void JsonDocument::adopt(JsonArena&& arena, const JsonValue& root) {
    arena_ = std::move(arena);
    root_ = root;
}

JsonArena JsonDocument::take_arena(JsonValue* root) {
    *root = root_;
    root_ = JsonValue();
    return std::move(arena_);
}

}  // namespace heheng

// formulas.txt loaded through simdjson On-Demand into the store, against
// the store's own reader (BM_FormulasLoad, BM_FormulasLoadScale). simdjson
// chooses its kernel when this file is compiled: it is built for the
// processors of the last ten years (AVX2) where CMake finds simdjson.
#include <benchmark/benchmark.h>

#ifdef HEHENG_BENCH_SIMDJSON
#include <simdjson.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/json_arena.h"
#include "common/json_document.h"
#include "common/json_text_pool.h"
#include "common/json_value.h"
#include "formula_store_generator.h"

namespace {

// The whole store load through simdjson On-Demand, for the choice of the
// store's reader: every value built in our arena as the store holds it
// (member names of records through a text pool, strings copied, each number
// token taken as its raw text and read as an integer or a double), the
// members of each object gathered at their level and placed once, as ours
// does. Repeated names are not merged, and NaN, Infinity and lone surrogate
// escapes, which our writer writes, are not read at all: this is the least
// such a reader would cost.
class OnDemandStoreReader {
public:
    explicit OnDemandStoreReader(JsonArena* arena) : arena_(arena), names_(arena) {}

    bool read(simdjson::ondemand::value value, int depth, JsonValue* out) {
        simdjson::ondemand::json_type type;
        if (value.type().get(type)) return false;
        switch (type) {
            case simdjson::ondemand::json_type::object: {
                simdjson::ondemand::object object;
                if (value.get_object().get(object)) return false;
                std::vector<JsonMember>& gathered = level(&members_, depth);
                const size_t first = gathered.size();
                for (auto field : object) {
                    std::string_view key;
                    simdjson::ondemand::value member;
                    if (field.unescaped_key().get(key) || field.value().get(member)) return false;
                    JsonValue read_value;
                    if (!read(member, depth + 1, &read_value)) return false;
                    const char* bytes = depth > 0 ? names_.intern(key) : arena_->copy_text(key);
                    gathered.emplace_back(JsonValue::of_stored_text(bytes, key.size()), read_value);
                }
                const size_t n = gathered.size() - first;
                auto* placed = static_cast<JsonMember*>(arena_->allocate(n * sizeof(JsonMember)));
                std::copy(gathered.begin() + static_cast<std::ptrdiff_t>(first), gathered.end(), placed);
                gathered.resize(first);
                *out = JsonValue::of_members(placed, n);
                return true;
            }
            case simdjson::ondemand::json_type::array: {
                simdjson::ondemand::array array;
                if (value.get_array().get(array)) return false;
                std::vector<JsonValue>& gathered = level(&elements_, depth);
                const size_t first = gathered.size();
                for (auto element : array) {
                    simdjson::ondemand::value e;
                    if (element.get(e)) return false;
                    JsonValue read_value;
                    if (!read(e, depth + 1, &read_value)) return false;
                    gathered.push_back(read_value);
                }
                const size_t n = gathered.size() - first;
                auto* placed = static_cast<JsonValue*>(arena_->allocate(n * sizeof(JsonValue)));
                std::copy(gathered.begin() + static_cast<std::ptrdiff_t>(first), gathered.end(), placed);
                gathered.resize(first);
                *out = JsonValue::of_elements(placed, n);
                return true;
            }
            case simdjson::ondemand::json_type::string: {
                std::string_view text;
                if (value.get_string().get(text)) return false;
                *out = JsonValue::of_stored_text(arena_->copy_text(text), text.size());
                return true;
            }
            case simdjson::ondemand::json_type::number: {
                std::string_view token = value.raw_json_token();
                while (!token.empty() && (token.back() == ' ' || token.back() == '\n' ||
                                          token.back() == '\r' || token.back() == '\t'))
                    token.remove_suffix(1);
                const char* end = token.data() + token.size();
                long long integer = 0;
                const auto r = std::from_chars(token.data(), end, integer);
                if (r.ec == std::errc() && r.ptr == end) {
                    *out = JsonValue::of_int(integer);
                    return true;
                }
                double real = 0;
                const auto rd = std::from_chars(token.data(), end, real);
                if (rd.ec != std::errc() || rd.ptr != end) return false;
                *out = JsonValue::of_real(real);
                return true;
            }
            case simdjson::ondemand::json_type::boolean: {
                bool b = false;
                if (value.get_bool().get(b)) return false;
                *out = JsonValue::of_bool(b);
                return true;
            }
            case simdjson::ondemand::json_type::null:
                *out = JsonValue();
                return true;
        }
        return false;
    }

private:
    template <typename T>
    static std::vector<T>& level(std::deque<std::vector<T>>* levels, int depth) {
        if (levels->size() <= static_cast<size_t>(depth)) levels->resize(static_cast<size_t>(depth) + 1);
        return (*levels)[static_cast<size_t>(depth)];
    }

    JsonArena* arena_;
    JsonTextPool names_;
    // A deque, so that a deeper level keeps the shallower ones in place.
    std::deque<std::vector<JsonMember>> members_;
    std::deque<std::vector<JsonValue>> elements_;
};

void BM_FormulasLoadSimdjsonOnDemand(benchmark::State& state) {
    const BigFormulaFile stored(static_cast<int>(state.range(0)));
    const QString& path = stored.path();
    const std::string file = QFile::encodeName(path).toStdString();
    simdjson::ondemand::parser parser;
    size_t formulas = 0;
    for (auto _ : state) {
        simdjson::padded_string text;
        if (simdjson::padded_string::load(file).get(text)) state.SkipWithError("not read");
        JsonArena arena;
        arena.reserve(text.size() + 64);
        simdjson::ondemand::document document;
        simdjson::ondemand::value root;
        JsonValue value;
        OnDemandStoreReader reader(&arena);
        if (parser.iterate(text).get(document) || document.get_value().get(root) ||
            !reader.read(root, 0, &value))
            state.SkipWithError("not parsed");
        JsonDocument object;
        object.adopt(std::move(arena), value);
        FormulaStore loaded = FormulaStore::from_json(std::move(object));
        formulas = static_cast<size_t>(loaded.size());
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["formulas"] = static_cast<double>(formulas);
}
BENCHMARK(BM_FormulasLoadSimdjsonOnDemand)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
#endif

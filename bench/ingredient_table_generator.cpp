/*
 * Builds the input data of the benchmarks and the steps that several of them share. One seeded
 * random stream feeds a whole generated file: generate_ingredient_file draws the fields of each
 * record in column order, quotes those that need it and joins them into UTF-8 text. Since every
 * draw advances that stream, adding, removing or reordering a draw changes the data that follows.
 * The record and formula builders draw no random numbers; their values come from an index and, for
 * formulas, from the table. The load and write helpers chain file access with parsing or
 * serializing.
 */
#include "ingredient_table_generator.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "common/json_text.h"
#include "common/text_file.h"
#include "ingredients/ingredient_table.h"
#include "ingredients/ui/ingredient_table_model.h"

using namespace heheng;

namespace {

// splitmix64: small, fast and the same everywhere (unlike the standard
// distributions, whose results differ between libraries).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Adds a constant to the state and returns a scrambled copy of the sum, so the seed alone
    // fixes the sequence. Unsigned arithmetic wraps on overflow by definition, which the
    // multiplications rely on.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n).
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // True with probability per_mille / 1000.
    bool chance(int per_mille) { return below(1000) < per_mille; }
    // The list must not be empty, as below() would then divide by zero. The result refers into the
    // list, so the list has to outlive its use.
    template <typename T>
    const T& pick(const QList<T>& list) {
        return list[below(static_cast<int>(list.size()))];
    }

private:
    std::uint64_t state_;
};

// Each character here is a single UTF-16 unit, so food_name can index the string and get a whole
// character.
const QString& syllables() {
    static const QString s = QStringLiteral(
        "米面粉麦豆牛羊猪鸡鸭鹅鱼虾蟹贝菜瓜果茄椒葱姜蒜菇笋藕薯玉黄白红绿黑青紫香甜酸辣鲜干腌熏烤炸蒸煮"
        "乳酪奶蛋油糖盐酱醋茶酒饼糕包饺馒粥汤枣桃李梨杏橙柚柑莓荔芒蕉榴莲芝麻花生核栗仁腰肝肚肠排骨肉皮"
        "丝片块丁条卷酥脆嫩老小大金银山野海河田");
    return s;
}

const QStringList& origins() {
    static const QStringList l = {
        QStringLiteral("河北"),   QStringLiteral("山东"),   QStringLiteral("黑龙江"),
        QStringLiteral("广东"),   QStringLiteral("四川"),   QStringLiteral("云南"),
        QStringLiteral("新疆"),   QStringLiteral("内蒙古"), QStringLiteral("江苏"),
        QStringLiteral("浙江"),   QStringLiteral("福建"),   QStringLiteral("湖南"),
        QStringLiteral("湖北"),   QStringLiteral("河南"),   QStringLiteral("陕西"),
        QStringLiteral("甘肃"),   QStringLiteral("进口"),   QStringLiteral("澳大利亚"),
        QStringLiteral("新西兰"), QStringLiteral("美国"),   QStringLiteral("全国"),
        QStringLiteral("北京")};
    return l;
}

const QStringList& sources() {
    static const QStringList l = {QStringLiteral("中国食物成分表第6版"),
                                  QStringLiteral("中国食物成分表标准版"),
                                  QStringLiteral("实测"),
                                  QStringLiteral("供应商提供"),
                                  QStringLiteral("企业标准"),
                                  QStringLiteral("文献数据"),
                                  QStringLiteral("第三方检测报告")};
    return l;
}

const QStringList& categories() {
    static const QStringList l = {
        QStringLiteral("谷类及制品"),   QStringLiteral("薯类淀粉及制品"), QStringLiteral("干豆类及制品"),
        QStringLiteral("蔬菜类及制品"), QStringLiteral("菌藻类"),         QStringLiteral("水果类及制品"),
        QStringLiteral("坚果种子类"),   QStringLiteral("畜肉类及制品"),   QStringLiteral("禽肉类及制品"),
        QStringLiteral("乳类及制品"),   QStringLiteral("蛋类及制品"),     QStringLiteral("鱼虾蟹贝类"),
        QStringLiteral("婴幼儿食品"),   QStringLiteral("小吃甜饼"),       QStringLiteral("速食食品"),
        QStringLiteral("饮料类"),       QStringLiteral("含酒精饮料"),     QStringLiteral("糖蜜饯类"),
        QStringLiteral("油脂类"),       QStringLiteral("调味品类")};
    return l;
}

// Draws a length, that many characters, and then up to four endings, each decided on its own.
// Names are not made unique, so records may share one. The serial only supplies the number ending:
// 100 gives 3.
QString food_name(Random& rng, int serial) {
    static const QStringList suffixes = {QStringLiteral("（生）"), QStringLiteral("（熟）"),
                                         QStringLiteral("，罐装"), QStringLiteral("（干）"),
                                         QStringLiteral("，冷冻")};
    const QString& syl = syllables();
    // Mostly 3 to 5 characters, some as short as 2 or as long as 8.
    static const int lengths[] = {2, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8};
    // Repeated entries act as weights: 7 of the 11 slots hold 3, 4 or 5.
    const int length = lengths[rng.below(static_cast<int>(sizeof lengths / sizeof lengths[0]))];
    QString name;
    for (int i = 0; i < length; ++i) name.append(syl[rng.below(static_cast<int>(syl.size()))]);
    if (rng.chance(150)) name.append(rng.pick(suffixes));
    if (rng.chance(100)) name.append(QString::number(serial % 97));
    if (rng.chance(3)) name.append(QStringLiteral("\"特级\""));  // needs quotes
    if (rng.chance(1)) name.append(QStringLiteral("\t二等"));    // needs quotes
    return name;
}

// An amount below `max` with 0 to 4 decimals, written without exponent
// ("12", "3.0", "0.25", "101.4375").
QString amount(Random& rng, int max) {
    // Repeats are weights here too: of eight slots, one gives no decimals, three give one and two
    // give two.
    static const int weights[] = {0, 1, 1, 1, 2, 2, 3, 4};
    const int decimals = weights[rng.below(static_cast<int>(sizeof weights / sizeof weights[0]))];
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Draws a whole number of the smallest unit, which avoids floating point. With max 90 and two
    // decimals it lies in 0 to 8999, and 705 becomes "7.05".
    const long long units = static_cast<long long>(rng.next() % static_cast<std::uint64_t>(max * scale));
    QString text = QString::number(units / scale);
    if (decimals > 0) {
        text.append(QLatin1Char('.'));
        // The padding keeps the leading zeros of the fraction; without it 705 would read "7.5".
        text.append(QString::number(units % scale).rightJustified(decimals, QLatin1Char('0')));
    }
    return text;
}

void append_field(QString* out, const QString& text) {
    bool quote = false;
    for (QChar c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            quote = true;
    if (!quote) {
        out->append(text);
        return;
    }
    QString doubled = text;
    // Inner quotes are doubled before the outer pair goes on, so 米"特级" is written as "米""特级""".
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out->append(QLatin1Char('"') + doubled + QLatin1Char('"'));
}

}  // namespace

QByteArray generate_ingredient_file(int records, std::uint32_t seed) {
    Random rng(seed);
    QString out;
    // An estimate of 64 characters a record that spares repeated regrowth; longer text still fits,
    // as the string grows on demand.
    out.reserve(static_cast<qsizetype>(records) * 64 + 256);
    out.append(COLUMNS().join(QLatin1Char('\t')));
    out.append(QStringLiteral("\r\n"));
    // Column maxima: energy kJ, protein, fat, saturated fat, carbohydrate, sugar, sodium mg.
    static const int maxima[] = {3800, 90, 100, 40, 100, 60, 40000};
    QStringList fields;
    for (int r = 0; r < records; ++r) {
        fields.clear();
        fields << food_name(rng, r);
        fields << (rng.chance(40) ? QString() : rng.pick(origins()));
        // The source is drawn even if the field then stays empty, whereas origin and category are
        // drawn only when used.
        QString source = rng.pick(sources());
        if (rng.chance(1)) source.append(QStringLiteral("\r\n2024年批次"));  // needs quotes
        fields << (rng.chance(20) ? QString() : source);
        fields << (rng.chance(20) ? QString() : rng.pick(categories()));
        for (int m : maxima) {
            // The "nan" draw happens only if this one fails, so it applies to the remaining 985 of
            // 1,000 fields.
            if (rng.chance(15))
                fields << QString();  // missing
            else if (rng.chance(3))
                fields << QStringLiteral("nan");  // a missing marker
            else
                fields << amount(rng, m);
        }
        for (qsizetype c = 0; c < fields.size(); ++c) {
            if (c) out.append(QLatin1Char('\t'));
            append_field(&out, fields[c]);
        }
        out.append(QStringLiteral("\r\n"));
    }
    return out.toUtf8();
}

// For i = 20 this gives protein 8.4, fat 21.7, saturated fat 2.3, carbohydrate 30.5, sugar 7.8 and
// sodium 23. A negative i would give negative remainders.
FieldMap bench_ingredient_record(int i, const QString& name) {
    FieldMap r;
    r.set(QStringLiteral("食物名称"), name);
    r.set(QStringLiteral("食物产地"), QStringLiteral("中国"));
    r.set(QStringLiteral("数据来源"), QStringLiteral("基准"));
    r.set(QStringLiteral("食物分类"), QStringLiteral("谷类"));
    r.set(QStringLiteral("能量(kJ)"), QStringLiteral("1500"));
    r.set(QStringLiteral("蛋白质(g)"), QString::number(5 + i % 17) + QStringLiteral(".4"));
    r.set(QStringLiteral("脂肪(g)"), QString::number(1 + i % 23) + QStringLiteral(".7"));
    r.set(QStringLiteral("饱和脂肪(g)"), QString::number(i % 9) + QStringLiteral(".3"));
    r.set(QStringLiteral("碳水化合物(g)"), QString::number(10 + i % 61) + QStringLiteral(".5"));
    r.set(QStringLiteral("糖(g)"), QString::number(i % 13) + QStringLiteral(".8"));
    r.set(QStringLiteral("钠(mg)"), QString::number(3 + i % 400));
    return r;
}

std::optional<IngredientTable> load_table_file(const QString& path, QString* error) {
    // An unreadable file and one that does not parse both end as an empty optional.
    const std::optional<QByteArray> bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    return parse_ingredient_file(*bytes, error);
}

bool write_table_file(const QString& path, const IngredientTable& table, QString* error) {
    return write_file_atomic(path, serialize_ingredient_file(table), error);
}

int bench_size(const char* variable, int fallback) {
    bool ok = false;
    // An unset or non-numeric variable leaves ok false; zero and negative numbers convert but fail
    // the n > 0 test.
    const int n = qEnvironmentVariableIntValue(variable, &ok);
    return ok && n > 0 ? n : fallback;
}

void time_column_sort(benchmark::State& state, const IngredientTable& table, int column) {
    IngredientTableModel model(&table);
    bool reverse = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, each sort after the first would start from rows already ordered by the
        // same column. It runs untimed, so only sort_by is measured.
        model.show_all();
        state.ResumeTiming();
        model.sort_by(column, reverse);
        reverse = !reverse;
        benchmark::DoNotOptimize(model.display().data());
    }
    state.SetLabel(column == 0 ? "食物名称 (text)" : "能量(kJ) (numeric)");
}

JsonDocument impact_formula(const IngredientTable& table, int f, size_t stride) {
    const QString name_column = COLUMNS().at(0);
    ordered_json lines = ordered_json::array();
    for (int i = 0; i < 30; ++i) {
        const size_t row =
            i == 0 ? 0 : (static_cast<size_t>(f) * 37 + static_cast<size_t>(i) * stride) % table.rows.size();
        ordered_json line = ordered_json::object();
        line["食物名称"] = table.text(row, name_column).toStdString();
        line["用量"] = 10.0 + i * 2.5;
        lines.push_back(line);
    }
    ordered_json record = ordered_json::object();
    record["name"] = QStringLiteral("配方%1").arg(f).toStdString();
    record["ingredients"] = lines;
    // The sum of the amounts above: 0 + 1 + ... + 29 is 435, so the total is 300 + 1087.5 =
    // 1387.5. It has to follow a change to the line count or the amounts.
    record["total_input_weight"] = 30 * 10.0 + 2.5 * 435;
    record["total_output_weight"] = 1000.0;
    return from_ordered_json(record);
}

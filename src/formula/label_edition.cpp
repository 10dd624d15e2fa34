/*
 * Reads the label rules from JSON files compiled into the program and serves them as constant
 * editions. The first call of label_edition loads both files through from_json, where a builder
 * walks the sections and a reader fetches typed members. Both report to one error list, and after
 * most faults reading goes on with a neutral value such as 0 or an empty text, so one run can show
 * many faults. Nutrients must be read first, then energy, then claims, because the later sections
 * look up names from the earlier ones. An edition is handed out only if the error list stayed
 * empty.
 */
#include "formula/label_edition.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <cmath>
#include <deque>
#include <map>

#include "common/json_text.h"
#include "common/number_text.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_table.h"

// Outside namespace heheng, as Qt's resource initialiser must be called.
static void init_label_rule_resources() {
    // Refers to the resource's generated initialiser by name, which keeps the resource linked in
    // and registered even when it comes from a static library.
    Q_INIT_RESOURCE(label_rules);
}

namespace heheng {

namespace {

// The texts of an edition (nutrient names, units) are kept for as long as
// the program runs and copied into every line's values and every table row,
// by the threads of a large change-impact report at once. Held as raw data
// over characters that are never freed, their copies share the characters
// without a reference count, which those threads would otherwise all update
// in the same few bytes.
QString lasting_text(const QString& text) {
    if (text.isEmpty()) return text;
    static QMutex mutex;
    static std::deque<QString> kept;  // never shrinks: the characters stay where they are
    QMutexLocker lock(&mutex);
    // The stored string shares its characters with text and keeps them alive. The lock must cover
    // the next line too, or another thread's push could change what back() returns.
    kept.push_back(text);
    return QString::fromRawData(kept.back().constData(), kept.back().size());
}

// Reads the members of an edition file, collecting every fault with the
// place where it was found ("nutrients[3].interval").
class EditionReader {
public:
    explicit EditionReader(QStringList* errors) : errors_(errors) {}

    void fault(const QString& where, const QString& what) {
        errors_->push_back(where + QStringLiteral(": ") + what);
    }

    // The pointer leads into the parsed document and is good only while that document lives. Null
    // means that the fault is already recorded, so callers just skip the value.
    const ordered_json* member(const ordered_json& object, const char* name, const QString& where) {
        const auto it = object.find(name);
        if (it == object.end()) {
            fault(where, QStringLiteral("missing member ") + QString::fromLatin1(name));
            return nullptr;
        }
        return &*it;
    }

    QString text(const ordered_json& object, const char* name, const QString& where,
                 bool may_be_empty = false) {
        const ordered_json* v = member(object, name, where);
        if (v == nullptr) return QString();
        if (!v->is_string()) {
            fault(where + QLatin1Char('.') + QString::fromLatin1(name), QStringLiteral("not a text"));
            return QString();
        }
        const QString s = json_qstring(*v);
        // A fault in an existing member carries its name in the place, as in "nutrients[3].unit:
        // empty"; an absent one is reported at its parent, as in "nutrients[3]: missing member
        // unit".
        if (s.isEmpty() && !may_be_empty)
            fault(where + QLatin1Char('.') + QString::fromLatin1(name), QStringLiteral("empty"));
        return lasting_text(s);
    }

    bool flag(const ordered_json& object, const char* name, const QString& where,
              std::optional<bool> fallback) {
        // Without a fallback the member is required. With one, only absence is forgiven: a member
        // of the wrong type is still a fault.
        if (fallback && object.find(name) == object.end()) return *fallback;
        const ordered_json* v = member(object, name, where);
        if (v == nullptr) return false;
        if (!v->is_boolean()) {
            fault(where + QLatin1Char('.') + QString::fromLatin1(name), QStringLiteral("not true or false"));
            return false;
        }
        return v->get<bool>();
    }

    // A number that is finite and at least 0, kept with its kind.
    Number number(const ordered_json& object, const char* name, const QString& where) {
        const ordered_json* v = member(object, name, where);
        if (v == nullptr) return Number::of_int(0);
        const QString place = where + QLatin1Char('.') + QString::fromLatin1(name);
        // Starting at 0 lets a value of the wrong type give one fault, not two, since 0 passes the
        // range check below.
        Number n = Number::of_int(0);
        // Integers beyond the signed range read as unsigned: no figure of a rule.
        if (v->is_number_integer() && !v->is_number_unsigned())
            n = Number::of_int(v->get<long long>());
        else if (v->is_number_float())
            n = Number::of_double(v->get<double>());
        else
            fault(place, QStringLiteral("not a number"));
        if (!std::isfinite(n.value()) || n.value() < 0)
            fault(place, QStringLiteral("not a finite number >= 0"));
        return n;
    }

    const ordered_json* array(const ordered_json& object, const char* name, const QString& where) {
        const ordered_json* v = member(object, name, where);
        if (v == nullptr) return nullptr;
        // An empty list is a fault as well, so a caller that gets a pointer has at least one entry
        // to read.
        if (!v->is_array() || v->empty()) {
            fault(where + QLatin1Char('.') + QString::fromLatin1(name),
                  QStringLiteral("not a list of entries"));
            return nullptr;
        }
        return v;
    }

    const ordered_json* object(const ordered_json& parent, const char* name, const QString& where) {
        const ordered_json* v = member(parent, name, where);
        if (v == nullptr) return nullptr;
        if (!v->is_object()) {
            fault(where + QLatin1Char('.') + QString::fromLatin1(name), QStringLiteral("not an object"));
            return nullptr;
        }
        return v;
    }

private:
    QStringList* errors_;
};

QString at(const QString& where, size_t i) {
    return where + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

// The places of a rounding interval: 1 gives 0, 0.1 gives 1, 0.01 gives 2,
// 0.001 gives 3; nullopt for any other interval.
std::optional<int> interval_decimals(const Number& interval) {
    // Exact comparison of reals works here because the decimal text 0.1 and the literal 0.1 become
    // the same nearest double. The interval 1 is accepted only as an integer; a real 1.0 matches
    // nothing below.
    if (interval.is_int()) return interval.integer == 1 ? std::optional<int>(0) : std::nullopt;
    const double tenths[] = {0.1, 0.01, 0.001};
    for (int d = 0; d < 3; ++d)
        if (interval.real == tenths[d]) return d + 1;
    return std::nullopt;
}

// True when a figure has at most `decimals` places.
bool has_places(const Number& n, int decimals) {
    // A figure that already fits comes back unchanged from rounding. At one place 0.5 stays 0.5
    // and passes, while 0.25 becomes 0.2 and fails.
    return n.is_int() || round_half_even(n.real, decimals) == n.real;
}

NutrientFormat read_nutrient(EditionReader& r, const ordered_json& n, const QString& where) {
    NutrientFormat f;
    f.key = r.text(n, "key", where);
    f.column = r.text(n, "column", where);
    // An empty column was already reported by text(), so it does not get a second fault.
    if (!f.column.isEmpty() && !COLUMNS().contains(f.column))
        r.fault(where + QStringLiteral(".column"), QStringLiteral("not a column of the ingredient table"));
    f.unit = r.text(n, "unit", where);
    f.unit_word = r.text(n, "unit_word", where);
    f.interval = r.number(n, "interval", where);
    f.zero_limit = r.number(n, "zero_limit", where);
    const std::optional<int> decimals = interval_decimals(f.interval);
    // The zero limit can be checked only once the interval's places are known. With an interval of
    // 0.1, a limit of 0.5 passes and 0.05 is too fine.
    if (!decimals)
        r.fault(where + QStringLiteral(".interval"), QStringLiteral("not 1, 0.1, 0.01 or 0.001"));
    else if (!has_places(f.zero_limit, *decimals))
        r.fault(where + QStringLiteral(".zero_limit"), QStringLiteral("finer than the interval"));
    // The 0 from value_or is used only after an interval fault, and that fault keeps the edition
    // from being returned.
    f.rule = LabelRule{f.zero_limit.value(), r.flag(n, "zero_limit_inclusive", where, std::nullopt),
                       decimals.value_or(0)};
    f.nrv = r.text(n, "nrv", where);
    if (!parse_nrv_value(f.nrv).valid)
        r.fault(where + QStringLiteral(".nrv"), QStringLiteral("neither \"-\" nor a number above 0"));
    f.sub_item = r.flag(n, "sub_item", where, false);
    return f;
}

// Fault when a later claim's limit on the same nutrient does not rise above
// an earlier one's: "无" must stay below "低", "来源" below "高".
class RisingLimits {
public:
    void check(EditionReader& r, const ClaimCondition& c, const QString& where) {
        // Limits are compared only within one kind and one nutrient, in the order of the file.
        // Solid and liquid limits must rise strictly, while the share per energy may stay equal: 5
        // followed by 40 passes, 5 followed by 5 is a fault. The negated comparisons also reject a
        // NaN.
        const QString key = QString::number(static_cast<int>(c.kind)) + c.nutrient;
        const auto it = last_.find(key);
        if (it != last_.end()) {
            const ClaimCondition& before = it->second;
            if (!(c.solid.value() > before.solid.value()) || !(c.liquid.value() > before.liquid.value()) ||
                c.per_energy_percent.value() < before.per_energy_percent.value())
                r.fault(where,
                        QStringLiteral("limit does not rise above the previous claim's on ") + c.nutrient);
        }
        // Stored even after a fault, so the next condition is measured against its direct
        // predecessor.
        last_[key] = c;
    }

private:
    std::map<QString, ClaimCondition> last_;
};

}  // namespace

namespace {

// Reads the sections of an edition, one public method for each, and checks them against one
// another. It holds references to the reader and the document, so both must outlive it.
class EditionBuilder {
public:
    EditionBuilder(EditionReader& r, const ordered_json& doc) : r_(r), doc_(doc) {}

    void nutrients(std::vector<NutrientFormat>* out) {
        const ordered_json* list = r_.array(doc_, "nutrients", QString());
        if (list == nullptr) return;
        QSet<QString> keys;
        for (size_t i = 0; i < list->size(); ++i) {
            const QString where = at(QStringLiteral("nutrients"), i);
            const ordered_json& n = (*list)[i];
            if (!n.is_object()) {
                r_.fault(where, QStringLiteral("not an object"));
                continue;
            }
            NutrientFormat f = read_nutrient(r_, n, where);
            // A repeated or otherwise faulty nutrient is still appended below. Its key then stays
            // known, and energy factors or claims that name it do not add misleading "not listed"
            // faults.
            if (keys.contains(f.key)) r_.fault(where, QStringLiteral("key listed twice"));
            if (f.sub_item && out->empty())
                r_.fault(where, QStringLiteral("a sub-row without a row above it"));
            keys.insert(f.key);
            out->push_back(std::move(f));
        }
    }

    // Position of a listed nutrient, or a fault.
    int listed(const std::vector<NutrientFormat>& nutrients, const QString& key, const QString& where) {
        for (size_t i = 0; i < nutrients.size(); ++i)
            if (nutrients[i].key == key) return static_cast<int>(i);
        // The -1 must not be used as a position; callers test for it before they index the
        // nutrients.
        r_.fault(where, QStringLiteral("nutrient not listed: ") + key);
        return -1;
    }

    void energy(const std::vector<NutrientFormat>& nutrients, size_t* index,
                std::vector<EnergyFactor>* factors) {
        const ordered_json* e = r_.object(doc_, "energy", QString());
        if (e == nullptr) return;
        const QString where = QStringLiteral("energy");
        const int i = listed(nutrients, r_.text(*e, "nutrient", where), where + QStringLiteral(".nutrient"));
        // If the nutrient is not listed, *index keeps its old value. That is harmless because the
        // recorded fault keeps the edition from being returned.
        if (i >= 0) *index = static_cast<size_t>(i);
        const ordered_json* list = r_.array(*e, "factors", where);
        if (list == nullptr) return;
        for (size_t k = 0; k < list->size(); ++k) {
            const QString place = at(where + QStringLiteral(".factors"), k);
            const ordered_json& f = (*list)[k];
            if (!f.is_object()) {
                r_.fault(place, QStringLiteral("not an object"));
                continue;
            }
            EnergyFactor factor{r_.text(f, "nutrient", place), r_.number(f, "kJ_per_unit", place)};
            const int n = listed(nutrients, factor.key, place);
            // Both positions are tested first, as two unlisted nutrients would otherwise compare
            // equal at -1 and be reported as energy computed from itself.
            if (n >= 0 && i >= 0 && n == i) r_.fault(place, QStringLiteral("energy from itself"));
            if (!(factor.kj_per_unit.value() > 0)) r_.fault(place, QStringLiteral("factor not above 0"));
            // Runs before the factor is appended, so it is not compared with itself.
            for (const EnergyFactor& other : *factors)
                if (other.key == factor.key) r_.fault(place, QStringLiteral("factor listed twice"));
            factors->push_back(std::move(factor));
        }
    }

    // Reads one condition of a claim. The kind decides which further members the file must hold:
    // at_most takes absolute limits for solid and liquid foods, nrv_at_least takes percentages for
    // both and possibly one per amount of energy, and energy_share_at_most takes a single
    // percentage. An unknown kind is a fault, and its other members are not read.
    ClaimCondition condition(const std::vector<NutrientFormat>& nutrients,
                             const std::vector<EnergyFactor>& factors, const ordered_json& c,
                             const QString& where) {
        ClaimCondition out;
        out.nutrient = r_.text(c, "nutrient", where);
        const int n = listed(nutrients, out.nutrient, where + QStringLiteral(".nutrient"));
        const QString kind = r_.text(c, "kind", where);
        const auto percent = [&](const char* name) {
            const Number p = r_.number(c, name, where);
            // 0 is refused here although number() accepts it. So 12.5 and 100 pass, while 0, 100.5
            // and 0.0005 do not.
            if (!(p.value() > 0) || p.value() > 100 || !has_places(p, 3))
                r_.fault(where + QLatin1Char('.') + QString::fromLatin1(name),
                         QStringLiteral("not a share in (0, 100] of at most 0.001"));
            return p;
        };
        if (kind == QStringLiteral("at_most")) {
            out.kind = ClaimCondition::Kind::AtMost;
            out.solid = r_.number(c, "solid", where);
            out.liquid = r_.number(c, "liquid", where);
            if (!has_places(out.solid, 3) || !has_places(out.liquid, 3))
                r_.fault(where, QStringLiteral("a limit finer than 0.001"));
        } else if (kind == QStringLiteral("nrv_at_least")) {
            out.kind = ClaimCondition::Kind::NrvAtLeast;
            out.solid = percent("solid");
            out.liquid = percent("liquid");
            // This member is required but may be 0. In that case per_energy is not read at all and
            // may be absent from the file.
            out.per_energy_kj = r_.number(c, "per_energy_kJ", where);
            out.per_energy_percent =
                out.per_energy_kj.value() > 0 ? percent("per_energy") : Number::of_int(0);
            // A percentage of the NRV needs an NRV to compute from. n is tested first because an
            // unlisted nutrient has no position to look up.
            if (n >= 0 && !parse_nrv_value(nutrients[static_cast<size_t>(n)].nrv).compute)
                r_.fault(where, QStringLiteral("the nutrient has no NRV"));
        } else if (kind == QStringLiteral("energy_share_at_most")) {
            out.kind = ClaimCondition::Kind::EnergyShareAtMost;
            // factor_of lets a condition on one nutrient use the energy factor of another; without
            // it the nutrient's own key is taken. The key must be among the factors already read.
            out.factor_of = c.find("factor_of") == c.end() ? out.nutrient : r_.text(c, "factor_of", where);
            out.share_percent = percent("percent");
            bool known = false;
            for (const EnergyFactor& f : factors) known = known || f.key == out.factor_of;
            if (!known) r_.fault(where, QStringLiteral("no energy factor for ") + out.factor_of);
        } else {
            r_.fault(where + QStringLiteral(".kind"), QStringLiteral("unknown kind ") + kind);
        }
        return out;
    }

    void claims(const std::vector<NutrientFormat>& nutrients, const std::vector<EnergyFactor>& factors,
                std::vector<ContentClaimRule>* out, Number* near_miss) {
        const ordered_json* section = r_.object(doc_, "content_claims", QString());
        if (section == nullptr) return;
        const QString where = QStringLiteral("content_claims");
        *near_miss = r_.number(*section, "near_miss_percent", where);
        const ordered_json* list = r_.array(*section, "claims", where);
        if (list == nullptr) return;
        // Both names and rising live outside the loop: a wording may occur once in the whole
        // section, and limits are compared from claim to claim.
        QSet<QString> names;
        RisingLimits rising;
        for (size_t i = 0; i < list->size(); ++i) {
            const QString place = at(where + QStringLiteral(".claims"), i);
            const ordered_json& c = (*list)[i];
            // array() reports its own faults, but it is not called for an entry that is not an
            // object, so that case gets its fault below.
            const ordered_json* wordings = c.is_object() ? r_.array(c, "names", place) : nullptr;
            const ordered_json* conditions = c.is_object() ? r_.array(c, "conditions", place) : nullptr;
            if (wordings == nullptr || conditions == nullptr) {
                if (!c.is_object()) r_.fault(place, QStringLiteral("not an object"));
                continue;
            }
            ContentClaimRule rule;
            for (const ordered_json& w : *wordings) {
                // An entry that is not a text becomes an empty name and so falls under the same
                // fault as an empty wording.
                const QString name = w.is_string() ? json_qstring(w) : QString();
                // Claims of what was not added are not offered (GB 7718 bans the wording).
                if (name.isEmpty() || name.contains(QStringLiteral("不添加")) ||
                    name.contains(QStringLiteral("零添加")))
                    r_.fault(place + QStringLiteral(".names"),
                             QStringLiteral("not an offered wording: ") + name);
                if (names.contains(name))
                    r_.fault(place + QStringLiteral(".names"),
                             QStringLiteral("wording listed twice: ") + name);
                names.insert(name);
                rule.names << name;
            }
            for (size_t k = 0; k < conditions->size(); ++k) {
                const QString cplace = at(place + QStringLiteral(".conditions"), k);
                const ordered_json& cond = (*conditions)[k];
                if (!cond.is_object()) {
                    r_.fault(cplace, QStringLiteral("not an object"));
                    continue;
                }
                rule.conditions.push_back(condition(nutrients, factors, cond, cplace));
                // A condition on the share of energy holds one percentage and no solid or liquid
                // limit, so check() would have nothing to compare.
                if (rule.conditions.back().kind != ClaimCondition::Kind::EnergyShareAtMost)
                    rising.check(r_, rule.conditions.back(), cplace);
            }
            out->push_back(std::move(rule));
        }
    }

    void comparison(ComparisonClaimRule* out) {
        const ordered_json* section = r_.object(doc_, "comparison_claims", QString());
        if (section == nullptr) return;
        const QString where = QStringLiteral("comparison_claims");
        out->min_difference_percent = r_.number(*section, "min_difference_percent", where);
        // number() lets 0 through, so the stricter bound is tested here.
        if (!(out->min_difference_percent.value() > 0))
            r_.fault(where + QStringLiteral(".min_difference_percent"), QStringLiteral("not above 0"));
        out->decrease = r_.text(*section, "decrease", where);
        out->increase = r_.text(*section, "increase", where);
    }

private:
    EditionReader& r_;
    const ordered_json& doc_;
};

}  // namespace

// Gives an edition only if the whole document is free of faults; otherwise nullopt, with the
// faults in errors, which must not be null.
std::optional<LabelEdition> LabelEdition::from_json(const QByteArray& bytes, QStringList* errors) {
    // Whether the list is empty decides the result at the end, so a leftover message from an
    // earlier call would reject a correct file.
    errors->clear();
    QString parse_error;
    const std::optional<ordered_json> doc = json_parse(bytes, &parse_error);
    // Without an object there are no members to look up, so this is the one fault that ends the
    // reading at once.
    if (!doc || !doc->is_object()) {
        errors->push_back(doc ? QStringLiteral("not a JSON object") : parse_error);
        return std::nullopt;
    }
    EditionReader r(errors);
    EditionBuilder b(r, *doc);
    LabelEdition e;
    e.id_ = r.text(*doc, "edition", QString());
    e.standard_ = r.text(*doc, "standard", QString());
    // The order of these calls matters: energy looks up its nutrients in the list filled here, and
    // claims also needs the energy factors.
    b.nutrients(&e.nutrients_);
    b.energy(e.nutrients_, &e.energy_index_, &e.energy_factors_);
    e.zero_shows_unit_ = r.flag(*doc, "zero_shows_unit", QString(), std::nullopt);
    // This text may be empty, but the member itself must be present.
    e.warning_sentence_ = r.text(*doc, "warning_sentence", QString(), true);
    b.claims(e.nutrients_, e.energy_factors_, &e.content_claims_, &e.near_miss_percent_);
    b.comparison(&e.comparison_claims_);
    if (!errors->isEmpty()) return std::nullopt;
    return e;
}

int LabelEdition::index_of(const QString& key) const {
    for (size_t i = 0; i < nutrients_.size(); ++i)
        if (nutrients_[i].key == key) return static_cast<int>(i);
    return -1;
}

// The pointer leads into this edition's own list, so it must not be used after the edition is
// gone. Editions from label_edition last until the program ends.
const NutrientFormat* LabelEdition::find(const QString& key) const {
    const int i = index_of(key);
    return i < 0 ? nullptr : &nutrients_[static_cast<size_t>(i)];
}

namespace {

QString edition_file(Edition edition) {
    return label_rules_folder() + QStringLiteral("/gb28050-") + edition_id(edition) + QStringLiteral(".json");
}

// An edition as its compiled-in file gives it. The files are checked by the
// test suite, so a fault here is a fault of the build.
LabelEdition load_edition(Edition edition) {
    // Building the path goes through label_rules_folder, which registers the resources before the
    // file is opened.
    QFile file(edition_file(edition));
    if (!file.open(QIODevice::ReadOnly)) qFatal("label rules missing: %s", qUtf8Printable(file.fileName()));
    QStringList errors;
    std::optional<LabelEdition> e = LabelEdition::from_json(file.readAll(), &errors);
    // The file must name the edition it is loaded for: gb28050-2011.json has to hold "2011". This
    // catches a file stored under the other edition's name.
    if (e && e->id() != edition_id(edition)) errors << QStringLiteral("edition ") + e->id();
    if (!e || !errors.isEmpty())
        qFatal("label rules %s: %s", qUtf8Printable(file.fileName()), qUtf8Printable(errors.join(u"; ")));
    return std::move(*e);
}

}  // namespace

// Both editions are built on the first call, whichever is asked for, so a fault in either file
// ends the program then. Static initialisation runs once even if several threads call at the same
// time, and afterwards the editions are only read.
const LabelEdition& label_edition(Edition edition) {
    static const LabelEdition e2025 = load_edition(Edition::Gb2025);
    static const LabelEdition e2011 = load_edition(Edition::Gb2011);
    return edition == Edition::Gb2011 ? e2011 : e2025;
}

const std::vector<Edition>& label_editions() {
    static const std::vector<Edition> editions = {Edition::Gb2025, Edition::Gb2011};
    return editions;
}

QString label_rules_folder() {
    // The static variable makes the registration run once, before the first path is returned.
    static const bool registered = [] {
        init_label_rule_resources();
        return true;
    }();
    (void)registered;
    return QStringLiteral(":/label_rules");
}

// The id is part of the rule file's name and must equal the "edition" text inside it, so changing
// an id means changing the file too.
QString edition_id(Edition edition) {
    return edition == Edition::Gb2011 ? QStringLiteral("2011") : QStringLiteral("2025");
}

std::optional<Edition> edition_from_id(const QString& id) {
    // Searches label_editions, so a new edition is recognised only after it is added to that list
    // and given its own id. "2011" gives Gb2011; an unknown text gives nullopt.
    for (Edition e : label_editions())
        if (edition_id(e) == id) return e;
    return std::nullopt;
}

}  // namespace heheng

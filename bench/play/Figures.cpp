// Medians and the budget over the printed texts of the figures, as the numbers in them.
#include "play/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace play {

namespace {

// The position in kFigureNames is also the slot in RunFigures::values_. An unknown name throws, so
// a misspelt figure can't pass for an unmeasured one.
size_t indexOf(const std::string& name) {
    for (size_t i = 0; i < kFigureNames.size(); ++i)
        if (name == kFigureNames[i]) return i;
    throw std::out_of_range("no figure named " + name);
}

// Runs without a usable number are left out, so the result can be shorter than runs, or empty.
std::vector<double> measured(const std::vector<RunFigures>& runs, const std::string& name) {
    std::vector<double> values;
    for (const RunFigures& run : runs)
        if (const std::optional<double> value = figureValue(run[name])) values.push_back(*value);
    return values;
}

// One line of the budget. The figure, divided by per, may be at most limit.
struct Limit {
    const char* shown; // the name on the budget line
    const char* figure;
    bool worstRun; // checked on the worst run instead of the median
    double limit;
    double per = 1; // the figure is checked divided by this
};

// Entries that give no per are divided by 1. The wakeups of the main thread are measured per
// second, so dividing by kTicksPerSecond makes their limit 1.2 for each tick.
constexpr Limit kBudget[] = {
    {"cpu_ratio", "cpu_ratio", false, 1.0},
    {"total_ratio", "total_ratio", false, 1.0},
    {"peak_rss_mb", "peak_rss_mb", false, 25},
    {"first_frame_ms_worst", "first_frame_ms", true, 100},
    {"box_all_wakeups_hz", "box_all_wakeups_hz", false, 2},
    {"main_wakeups_per_tick", "main_wakeups_hz", false, 1.2, kTicksPerSecond},
    {"stream_extra_ratio", "stream_extra_ratio", false, 1.0},
};

} // namespace

// A figure that is never set stays "NA", which figureValue() reads as not measured.
RunFigures::RunFigures() {
    values_.fill("NA");
}

std::string& RunFigures::operator[](const std::string& name) {
    return values_[indexOf(name)];
}

const std::string& RunFigures::operator[](const std::string& name) const {
    return values_[indexOf(name)];
}

// A leading '~' or '<' is dropped and the rest taken as the value: "~12.5" gives 12.5 and "<0.1"
// counts as 0.1.
std::optional<double> figureValue(const std::string& text) {
    std::string number = text;
    if (!number.empty() && (number[0] == '~' || number[0] == '<')) number.erase(0, 1);
    if (number.empty() || number == "NA") return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // The whole text must be a number, so "12ms" is refused; strtod also accepts "inf" and "nan",
    // which isfinite turns away.
    if (end == number.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Whole numbers print without decimals or exponent, others with six significant digits: 1234567
// stays "1234567", where %.6g would give "1.23457e+06", and 0.12345678 becomes "0.123457".
std::string awkNumber(double value) {
    char text[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Taken over the measured runs only. An even count averages the middle two: 1, 2, 4, 10 gives (2 +
// 4) / 2 = 3.
std::optional<double> median(const std::vector<RunFigures>& runs, const std::string& name) {
    std::vector<double> values = measured(runs, name);
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The worst is the largest value, as the budget's limits are all upper bounds.
std::optional<double> worst(const std::vector<RunFigures>& runs, const std::string& name) {
    const std::vector<double> values = measured(runs, name);
    if (values.empty()) return std::nullopt;
    return *std::max_element(values.begin(), values.end());
}

std::string medianLine(const std::vector<RunFigures>& runs) {
    // This counts all the runs, even where a figure's median rests on fewer of them.
    std::string line = "median_of=" + std::to_string(runs.size());
    for (const char* name : kFigureNames) {
        const std::optional<double> value = median(runs, name);
        line += std::string(" ") + name + "=" + (value ? awkNumber(*value) : "NA");
    }
    return line;
}

std::string budgetLine(const std::vector<RunFigures>& runs) {
    std::vector<BudgetItem> items;
    for (const Limit& limit : kBudget) {
        std::optional<double> value =
            limit.worstRun ? worst(runs, limit.figure) : median(runs, limit.figure);
        // An empty value stays empty, so budgetVerdict() shows it as unmeasured.
        if (value) *value /= limit.per;
        items.push_back({limit.shown, value, limit.limit});
    }
    return budgetVerdict(items);
}

std::string budgetVerdict(const std::vector<BudgetItem>& items) {
    std::string line = "budget:";
    int over = 0, unmeasured = 0;
    for (const BudgetItem& item : items) {
        line += " " + item.shown + "=";
        if (!item.value) {
            line += "unmeasured";
            ++unmeasured;
            continue;
        }
        // A value equal to its limit is still within it.
        const bool ok = *item.value <= item.limit;
        line += std::string(ok ? "ok" : "OVER") + "(" + awkNumber(*item.value) +
                "<=" + awkNumber(item.limit) + ")";
        if (!ok) ++over;
    }
    // Over budget takes precedence: with one item over and two unmeasured, the verdict is "over
    // budget", and the unmeasured ones show only in their own entries.
    if (over) return line + " -> over budget";
    // What was not measured is not within the budget: the verdict says so.
    if (unmeasured) return line + " -> not all measured (" + std::to_string(unmeasured) + ")";
    return line + " -> within budget";
}

} // namespace play

#include "graph/LogOhmTicks.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {
constexpr int kMaxNaturalTicks = 10;
// A tick on a range end still counts as inside despite rounding in the logarithm.
constexpr double kEndSlack = 1e-9;

// The 1-2-5 value after step.
double NextStep(double step) {
    const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / decade;
    if (mantissa < 1.5) return 2 * decade;
    if (mantissa < 3.5) return 5 * decade;
    return 10 * decade;
}

bool InRange(double v, double lo, double hi) { return v >= lo - kEndSlack && v <= hi + kEndSlack; }

void AddOhms(TickList& ticks, double ohms) {
    char text[kTickLabelSize];
    FormatOhmLabel(text, ohms);
    ticks.Add(std::log10(ohms), text);
}

// The ohm values k * step within [10^lo, 10^hi].
void LinearOhmTicks(double lo, double hi, double step, TickList& ticks) {
    const double first = std::ceil(std::pow(10.0, lo) / step - 1e-9);
    const double last = std::floor(std::pow(10.0, hi) / step + 1e-9);
    for (double k = first; k <= last && ticks.count < TickList::kCapacity; ++k) {
        if (k > 0) AddOhms(ticks, k * step);
    }
}

// Decade strides of the sparse sets: 1, 2, 5, 10, 20, 50...
double DecadeStride(int index) {
    static constexpr double kMantissas[] = {1, 2, 5};
    return kMantissas[index % 3] * std::pow(10.0, index / 3);
}

// Candidate set index: 0 is 1-2-5 in every decade; i >= 1 is the powers of ten every
// DecadeStride(i - 1) decades. How many ticks it puts into [lo, hi].
int DecadeSetCount(double lo, double hi, int set) {
    if (set == 0) {
        int n = 0;
        for (double d = std::floor(lo); d <= std::ceil(hi); ++d) {
            for (double m : {1.0, 2.0, 5.0}) n += InRange(d + std::log10(m), lo, hi) ? 1 : 0;
        }
        return n;
    }
    const double stride = DecadeStride(set - 1);
    const double first = std::ceil(lo / stride - kEndSlack);
    const double last = std::floor(hi / stride + kEndSlack);
    return last >= first ? static_cast<int>(last - first) + 1 : 0;
}

void DecadeSetTicks(double lo, double hi, int set, TickList& ticks) {
    if (set == 0) {
        for (double d = std::floor(lo); d <= std::ceil(hi); ++d) {
            for (double m : {1.0, 2.0, 5.0}) {
                if (InRange(d + std::log10(m), lo, hi)) AddOhms(ticks, m * std::pow(10.0, d));
            }
        }
        return;
    }
    const double stride = DecadeStride(set - 1);
    const double first = std::ceil(lo / stride - kEndSlack);
    const double last = std::floor(hi / stride + kEndSlack);
    for (double k = first; k <= last && ticks.count < TickList::kCapacity; ++k) {
        AddOhms(ticks, std::pow(10.0, k * stride));
    }
}
}  // namespace

bool LogOhmTicks(double lo, double hi, int level, TickList& ticks) {
    ticks.count = 0;
    // Ohm values from 1e-300 to 1e300: every logarithm, power and count stays finite.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi) || lo < -300 || hi > 300 ||
        level < 0) {
        return false;
    }
    if (hi - lo < 1) {
        const double low = std::pow(10.0, lo);
        double step = AxisStep(std::pow(10.0, hi) - low, 3);
        for (int n = 0; n < level && n < 60; ++n) step = NextStep(step);
        LinearOhmTicks(lo, hi, step, ticks);
        return ticks.count > 0;
    }
    int set = 0;
    while (set < 60 && DecadeSetCount(lo, hi, set) > kMaxNaturalTicks) ++set;
    set += level;
    if (set > 60) return false;
    DecadeSetTicks(lo, hi, set, ticks);
    return ticks.count > 0;
}

int FormatOhmLabel(char (&szLabel)[kTickLabelSize], double ohms) {
    // Rounded to the label's six digits first, so 999.9999999 reads "1k", not "1000".
    FormatGeneral(szLabel, ohms);
    double rounded = ohms;
    std::from_chars(szLabel, szLabel + std::strlen(szLabel), rounded);
    static constexpr const char* kPrefixes[] = {"k", "M", "G", "T"};
    double scale = 1e3;
    for (const char* prefix : kPrefixes) {
        if (std::fabs(rounded) >= scale && std::fabs(rounded) < scale * 1000) {
            int n = FormatGeneral(szLabel, rounded / scale);
            std::strcpy(szLabel + n, prefix);
            return n + 1;
        }
        scale *= 1000;
    }
    return static_cast<int>(std::strlen(szLabel));
}

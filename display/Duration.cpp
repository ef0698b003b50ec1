// The duration text's leading number and its rounding, done on the decimal digits
// themselves so that halves are exact and huge values never overflow.
#include "display/Duration.h"

namespace display {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Decimal {
    bool negative = false;
    std::string whole;     // without leading zeros
    std::string fraction;  // without trailing zeros
    bool any = false;      // at least one digit was read
};

Decimal Parse(const std::string& text) {
    Decimal d;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        d.any = true;
        if (!d.whole.empty() || text[i] != '0') d.whole += text[i];
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            d.any = true;
            d.fraction += text[i];
        }
    }
    while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
    if (d.whole.empty() && d.fraction.empty()) d.negative = false;  // no "-0"
    return d;
}

}  // namespace

std::string DurationNumber(const std::string& text) {
    const Decimal d = Parse(text);
    std::string out = d.negative ? "-" : "";
    out += d.whole.empty() ? "0" : d.whole;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

std::optional<std::int32_t> RoundedInterval(const std::string& number) {
    const Decimal d = Parse(number);
    if (d.whole.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : d.whole) value = value * 10 + (c - '0');
    if (!d.fraction.empty()) {
        // The fraction has no trailing zeros, so it is exactly a half only when it is "5".
        const bool half = d.fraction == "5";
        const bool aboveHalf = d.fraction[0] > '5' || (d.fraction[0] == '5' && !half);
        if (aboveHalf || (half && value % 2 != 0)) ++value;
    }
    if (d.negative) value = -value;
    if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace display

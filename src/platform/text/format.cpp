/*
 * Turns typed values into text and splices them into a pattern: Format scans the pattern once,
 * left to right, and gives each placeholder the next unused value in call order, through AsText
 * for "%s" and "%d" and AsFixed for the "f" forms.
 */
#include "platform/text/format.h"

#include <cstdio>
#include <vector>

std::string FormatArg::AsText() const {
    if (const auto* integer = std::get_if<std::int64_t>(&value_)) return std::to_string(*integer);
    // A double given to "%s" or "%d" still shows two decimals: 1.5 gives "1.50".
    if (std::holds_alternative<double>(value_)) return AsFixed(2);
    return std::string(std::get<std::string_view>(value_));
}

std::string FormatArg::AsFixed(int decimals) const {
    double number = 0;
    if (const auto* integer = std::get_if<std::int64_t>(&value_)) {
        number = static_cast<double>(*integer);
    } else if (const auto* real = std::get_if<double>(&value_)) {
        number = *real;
    } else {
        // Text given to an "f" placeholder goes in unchanged.
        return std::string(std::get<std::string_view>(value_));
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    return buffer;
}

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> values(args);
    std::size_t next = 0;
    std::string out;
    out.reserve(pattern.size() + 32);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out.push_back(c);
            continue;
        }
        const char kind = pattern[i + 1];
        if (kind == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        int decimals = 2;
        // Only one precision digit is read: "%.3f" with 1 gives "1.000", while "%.12f" is not a
        // placeholder.
        if (kind == '.' && i + 3 < pattern.size() && pattern[i + 2] >= '0' && pattern[i + 2] <= '9' &&
            pattern[i + 3] == 'f') {
            decimals = pattern[i + 2] - '0';
            end = i + 3;
        }
        const char conversion = pattern[end];
        // An unknown conversion or a used-up value list copies just the "%" and consumes no value;
        // the characters after it are copied by the following rounds.
        if ((conversion != 's' && conversion != 'd' && conversion != 'f') || next >= values.size()) {
            out.push_back(c);
            continue;
        }
        const FormatArg& value = values[next++];
        out += conversion == 'f' ? value.AsFixed(decimals) : value.AsText();
        i = end;
    }
    return out;
}

#pragma once

// Fills "%s", "%d", "%f" and "%.Nf" placeholders of a fixed message pattern with typed values.
// Values are inserted as they are and never read as patterns themselves, so outside text (file
// names, masks typed by the user) can be passed safely. "%f" gives two decimals, "%%" a percent
// sign. A placeholder without a matching value stays as written.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

class FormatArg {
public:
    template <typename Integer>
        requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
                 !std::is_same_v<Integer, char>)
    FormatArg(Integer value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(std::string_view text) : value_(text) {}
    FormatArg(const std::string& text) : value_(std::string_view(text)) {}
    FormatArg(const char* text) : value_(std::string_view(text)) {}

    std::string AsText() const;
    std::string AsFixed(int decimals) const;

private:
    std::variant<std::int64_t, double, std::string_view> value_;
};

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

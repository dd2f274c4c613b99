#include "platform/text/collation.h"

#include <memory>
#include <string_view>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <vector>

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// One collator per thread: ICU collators must not be shared between threads.
UCollator* ThreadCollator() {
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        // The C and POSIX locales map to ICU's "en_US_POSIX", which orders by code point and so
        // puts every upper-case letter first; the root collation is the neutral order they mean.
        const std::string_view locale = uloc_getDefault();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* made = ucol_open(locale == "en_US_POSIX" ? "" : locale.data(), &status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            made = ucol_open("", &status);  // the root collation
        }
        if (made != nullptr) {
            ucol_setAttribute(made, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
            ucol_setAttribute(made, UCOL_STRENGTH, UCOL_PRIMARY, &status);
        }
        return std::unique_ptr<UCollator, CollatorCloser>(made);
    }();
    return collator.get();
}

}  // namespace

std::string CollationKey(std::string_view utf8Name) {
    UCollator* collator = ThreadCollator();
    if (collator == nullptr) return std::string(utf8Name);
    thread_local std::vector<UChar> text;
    text.resize(utf8Name.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(text.data(), static_cast<int32_t>(text.size()), &length, utf8Name.data(),
                         static_cast<int32_t>(utf8Name.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::string(utf8Name);
    std::string key(32, '\0');
    for (;;) {
        const int32_t needed = ucol_getSortKey(collator, text.data(), length,
                                               reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        if (needed <= static_cast<int32_t>(key.size())) {
            key.resize(needed > 0 ? static_cast<std::size_t>(needed - 1) : 0);  // without the final NUL
            return key;
        }
        key.resize(static_cast<std::size_t>(needed));
    }
}
